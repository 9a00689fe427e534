/* Permutation p-values of the BDS statistic: the same seeded reorderings
 * for every program that offers them, so that one seed gives one answer,
 * tested one reordering per thread, each thread on a workspace of its own. */
#ifndef VELMORA_PERMUTE_H
#define VELMORA_PERMUTE_H

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

/* One run of reorderings of the series x[0 ... n - 1]. */
struct permjob {
    const double *x;
    int n, M;
    const double *eps; /* the radii, `radii` of them */
    int radii;
    const double *w;   /* the series' own W: w[e * (M - 1) + m - 2] */
    std::int64_t B;    /* reorderings */
    std::uint64_t seed;
    int threads;       /* at most this many (0: every processor, as fkcthreads) */
    const std::atomic<int> *stop; /* when set, the run gives up */
    /* called after each test of a reordering at one radius, from any of
     * the run's threads, with the number of such tests done */
    std::function<void(std::int64_t)> progress;
};

/* For each radius e and dimension m, (1 + #{b : |W_b(m)| >= |W(m)|}) / (B + 1)
 * over the B reorderings, the same reorderings for every radius, into
 * perm[e * (M - 1) + m - 2]; NaN where W(m) is NaN.  A reordering whose
 * W_b(m) is NaN is not counted as at least as extreme.  The reorderings:
 * each a Fisher-Yates shuffle of the previous one, from a splitmix64
 * stream started at `seed`; the p-values do not depend on the number of
 * threads.  false when stopped. */
bool permpvalues(const permjob &job, std::vector<double> *perm);

#endif
