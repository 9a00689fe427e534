/*
 * The grid-free reference routine for the correlation integrals.
 *
 * C(1) and K come from the sorted series, as in fkc.  For each dimension m
 * the m-histories are sorted by their maximum norm; two histories within
 * eps of each other have norms within eps, so only pairs inside a window of
 * width eps in norm order are compared coordinate by coordinate.  It needs
 * no pair grid, only the workspace's position table, and prints its
 * progress.
 */
#include <cinttypes>
#include <cmath>
#include <cstdio>

#include "fkc.h"
#include "postab.h"

/* The largest |a[k] - b[k]|, k < m; a difference that is not a number
 * leaves the running maximum as it is. */
static double dist(const double *a, const double *b, int m)
{
    double d = 0;
    for (int k = 0; k < m; k++) {
        double e = std::fabs(a[k] - b[k]);
        if (e > d)
            d = e;
    }
    return d;
}

/* The norm of an m-history: its dist from the origin, taken without one. */
static double norm(const double *a, int m)
{
    double d = 0;
    for (int k = 0; k < m; k++) {
        double e = std::fabs(a[k]);
        if (e > d)
            d = e;
    }
    return d;
}

void fkc_slow(workspace *w, const double *x, int n, double *k, double *c, int maxm, int remove, double eps)
{
    posrec *table = postab_get(w, n);
    int N = n - remove;

    for (int i = 0; i < n; i++) {
        table[i].value = x[i];
        table[i].index = i;
    }
    posrec *last = postab_sort(w, n);

    std::int64_t s1 = 0;
    double s2 = 0;
    for (int r = 0; r < n; r++) {
        std::int64_t g = 0;
        if (table[r].index < N) {
            /* a measured point counts itself, whatever its value and eps */
            g = 1;
            for (int s = r + 1; s < n && table[s].value - table[r].value <= eps; s++)
                g += table[s].index < N;
            for (int s = r - 1; s >= 0 && table[r].value - table[s].value <= eps; s--)
                g += table[s].index < N;
        }
        s1 += g;
        s2 += static_cast<double>(g * g);
    }
    /* K and C(1) from the sums as the fast routine forms them */
    fkccounts sums{};
    sums.N = N;
    sums.maxm = 1;
    sums.s1 = s1;
    sums.s2 = s2;
    fkcintegrals(&sums, k, c);
    if (maxm < 2)
        return;

    double D = (static_cast<double>(N) - 1.0) * N;
    for (int m = 2; m <= maxm; m++) {
        int histories = n - m + 1 > 0 ? n - m + 1 : 0;
        for (int i = 0; i < histories; i++) {
            table[i].value = norm(x + i, m);
            table[i].index = i;
        }
        std::printf("sort on\n");
        last = postab_sort(w, histories);
        std::printf("start search\n");

        std::int64_t count = 0;
        for (posrec *r = table; last && r < last; r++) {
            int p = static_cast<int>(r - table);
            if (p % 100 == 0)
                std::printf("%d\n", p);
            if (!(r[1].value - r->value <= eps))
                continue;
            for (posrec *s = r + 1; s <= last; s++) {
                if (!(s->value - r->value <= eps))
                    break;
                if (r->index < N && s->index < N && dist(x + r->index, x + s->index, m) <= eps)
                    count++;
            }
        }
        std::printf("count = %" PRId64 "\n", count);
        c[m] = 2.0 * static_cast<double>(count) / D;
    }
}
