/*
 * The fast correlation integrals.
 *
 * The series is sorted once; the neighbours of each point within eps are a
 * window of the sorted order, which gives the per-point neighbour counts
 * (hence C(1) and K) and, through the ranks, each point's row of
 * dimension 1 of the pair grid (pairs.cpp).  Row i of the grid holds the
 * pairs (i, j), j > i, at position p = j - i - 1: bit 14 - p % 15 of word
 * p / 15.  Pair (i + 1, j + 1) sits at the same word and bit of row i + 1
 * as (i, j) in row i, so ANDing a row with the next raises it by one
 * embedding dimension, and two tail-mask words per row drop the pairs of
 * the final `remove` points from every count.  The grid is never made
 * whole: the band sweep (band.cpp) makes the rows it needs as it goes.
 *
 * Every array a call needs is made at once by dim1plan (makearrays) on
 * the calling thread, before any worker starts, and kept in the caller's
 * workspace for its next call until freeall.
 */
#include "fkc.h"

#include "band.h"
#include "pairs.h"
#include "profile.h"
#include "work.h"

/* C(m) from the count t of unordered close pairs among N points. */
static double evalc(std::int64_t t, int N)
{
    double twot = static_cast<double>(t) + static_cast<double>(t);
    return twot / (N * (N - 1.0));
}

/* One sweep over rows [r0, r1) after dimension 1; t[0 ... 16] zeroed. */
static bool countrows(workspace *w, const double *x, int n, int maxm, int remove, double eps, int r0, int r1,
                      bool count1, std::int64_t *t, dim1sums *sums)
{
    int N = n - remove;
    int M = maxm < MAXDIM ? maxm : MAXDIM;
    dimension1 d;
    dim1plan(w, x, n, N, eps, rowblocks(w, r1 - r0), &d);
    sweep s{&d, remove, M, r0, r1, count1};
    profile_mark(PROF_SETUP);
    bool done = bandcounts(&s, callthreads(w, r1 - r0, N, M), t, sums);
    profile_mark(PROF_RAISE);
    return done;
}

bool fkccount(workspace *w, const double *x, int n, int maxm, int remove, double eps, fkccounts *out)
{
    std::int64_t t[MAXDIM + 1];
    dim1sums sums;
    int N = n - remove;
    bool done = countrows(w, x, n, maxm, remove, eps, 0, N > 0 ? N : 0, false, t, &sums);
    *out = fkccounts{};
    out->N = N;
    out->maxm = maxm < MAXDIM ? maxm : MAXDIM;
    out->s1 = sums.s1;
    out->s2 = sums.s2;
    out->s2lo = sums.s2lo;
    out->s2hi = sums.s2hi;
    out->t[1] = (sums.s1 - N) / 2;
    for (int m = 2; m <= out->maxm; m++)
        out->t[m] = t[m];
    return done;
}

bool fkcrows(workspace *w, const double *x, int n, int maxm, int remove, double eps, int r0, int r1,
             std::int64_t *t)
{
    std::int64_t all[MAXDIM + 1];
    dim1sums sums;
    bool done = countrows(w, x, n, maxm, remove, eps, r0, r1, true, all, &sums);
    int M = maxm < MAXDIM ? maxm : MAXDIM;
    for (int m = 1; m <= M; m++)
        t[m] = all[m];
    return done;
}

void fkcintegrals(const fkccounts *counts, double *k, double *c)
{
    int N = counts->N;
    double Nd = N;
    /* S1 - N >= 0 always; 3 (S1 - N) is formed unsigned, which holds it
     * for every N a signed 32-bit int allows */
    std::uint64_t d3 = 3 * static_cast<std::uint64_t>(counts->s1 - N);
    *k = ((counts->s2 - Nd) - static_cast<double>(d3)) / ((Nd - 2.0) * ((Nd - 1.0) * Nd));
    c[1] = static_cast<double>(counts->s1 - N) / ((Nd - 1.0) * Nd);
    for (int m = 2; m <= counts->maxm; m++)
        c[m] = evalc(counts->t[m], N);
}

void fkc(workspace *w, const double *x, int n, double *k, double *c, int maxm, int remove, double eps)
{
    fkccounts counts;
    fkccount(w, x, n, maxm, remove, eps, &counts);
    fkcintegrals(&counts, k, c);
}
