/*
 * Dimension 1.  In sorted order the entries within eps of an entry form
 * one window, whose ends only move forward as the entry does; two pointers
 * find every window in linear time after the sort.  A row of dimension 1
 * is then the set of later points whose rank lies in the window, which
 * the sweep tests sixteen 16-bit ranks at a time.  Each difference is the
 * same double as in the definition: |x[j] - x[i]| = larger - smaller.
 *
 * Infinities, NaNs, a negative or a NaN eps break the windows (a value
 * need not lie within eps of itself); those calls take the plain scans and
 * rows filled from the series, which follow the definition for any input.
 */
#include "pairs.h"

#include <cmath>
#include <cstring>

void windows(const posrec *table, int n, int N, double eps, int shift, int *lo, int *hi, std::uint16_t *rev,
             std::int64_t *s1, double *s2)
{
    std::int64_t sum = 0;
    double squares = 0;
    int a = 0, b = -1;
    std::int64_t inwin = 0; /* measured entries in [a, b] */
    for (int r = 0; r < n; r++) {
        double v = table[r].value;
        while (b + 1 < n && table[b + 1].value - v <= eps) {
            b++;
            inwin += table[b].index < N;
        }
        while (!(v - table[a].value <= eps)) {
            inwin -= table[a].index < N;
            a++;
        }
        int i = table[r].index;
        lo[i] = a;
        hi[i] = b;
        rev[n - 1 - i] = static_cast<std::uint16_t>(r >> shift);
        std::int64_t g = i < N ? inwin : 0;
        sum += g;
        squares += static_cast<double>(g * g);
    }
    *s1 = sum;
    *s2 = squares;
}

/* A difference that fails the test against eps ends a scan, with one
 * exception: with eps = +inf, equal infinities (whose difference is NaN and
 * so not a neighbour) are stepped over, since values beyond them in sorted
 * order may still be within eps.  For any other eps an infinity has no
 * neighbour at all, and the scan may end. */
static inline bool skippable(double a, double b, double eps)
{
    return eps == HUGE_VAL && a == b;
}

/* A measured point counts itself whatever its value and whatever eps:
 * with eps < 0, eps NaN or a NaN value, |x - x| <= eps fails, yet C(1) and
 * K are fractions of pairs of distinct points, so the point must not go
 * missing from the N that the formulas subtract. */
void neighbours(const posrec *table, int n, int N, double eps, std::int64_t *s1, double *s2)
{
    std::int64_t sum = 0;
    double squares = 0;
    const posrec *end = table + (n > 0 ? n : 0);
    for (const posrec *r = table; r < end; r++) {
        bool measured = r->index < N;
        std::int64_t g = measured;
        for (const posrec *s = r + 1; measured && s < end; s++) {
            if (!(s->value - r->value <= eps)) {
                if (skippable(s->value, r->value, eps))
                    continue;
                break;
            }
            g += s->index < N;
        }
        for (const posrec *s = r; measured && s != table;) {
            --s;
            if (!(r->value - s->value <= eps)) {
                if (skippable(s->value, r->value, eps))
                    continue;
                break;
            }
            g += s->index < N;
        }
        sum += g;
        squares += static_cast<double>(g * g);
    }
    *s1 = sum;
    *s2 = squares;
}

void fillrow(const double *x, int n, int r, double eps, int u0, int count, std::uint16_t *out)
{
    std::int64_t pairs = static_cast<std::int64_t>(n) - 1 - r;
    double xr = r < n ? x[r] : 0;
    for (int w = 0; w < count; w++) {
        std::int64_t p0 = 15 * static_cast<std::int64_t>(u0 + w);
        int valid = pairs - p0 >= 15 ? 15 : pairs - p0 > 0 ? static_cast<int>(pairs - p0) : 0;
        unsigned word = 0;
        for (int k = 0; k < valid; k++)
            word |= static_cast<unsigned>(std::fabs(x[r + 1 + p0 + k] - xr) <= eps) << (14 - k);
        out[w] = static_cast<std::uint16_t>(word);
    }
}
