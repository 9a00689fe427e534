/* Permutation p-values of the BDS statistic: the same seeded reorderings
 * for every program that offers them, so that one seed gives one answer,
 * made ahead into a ring and tested on as many threads as they can use,
 * each thread on a workspace of its own. */
#ifndef VELMORA_PERMUTE_H
#define VELMORA_PERMUTE_H

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "../corr/fkc.h"

/* One run of reorderings of the series x[0 ... n - 1]. */
struct permjob {
    const double *x;
    int n, M;
    const double *eps; /* the radii, `radii` of them */
    int radii;
    const double *w;   /* the series' own W, at reportat(e, m, M) (frontend.h) */
    std::int64_t B;    /* reorderings */
    std::uint64_t seed;
    int threads;       /* at most this many (0: every processor, as fkcthreads) */
    const std::atomic<int> *stop; /* when set, the run gives up */
    /* called after each test of a reordering at one radius, from any of
     * the run's threads, with the number of such tests done */
    std::function<void(std::int64_t)> progress;
    /* the workspace whose threads run the reorderings (its kept ones when
     * it keeps them); null: threads of the run's own */
    workspace *work = nullptr;
    /* every thread that `threads` allows (at most B), however short the
     * reorderings' tests: a test knob */
    bool allthreads = false;
};

/* For each radius e and dimension m, (1 + #{b : |W_b(m)| >= |W(m)|}) / (B + 1)
 * over the B reorderings, the same reorderings for every radius, into
 * perm[reportat(e, m, M)]; NaN where W(m) is NaN.  A reordering whose
 * W_b(m) is NaN is not counted as at least as extreme.  The reorderings:
 * each a Fisher-Yates shuffle of the previous one, from a splitmix64
 * stream started at `seed`; the p-values do not depend on the number of
 * threads.  false when stopped. */
bool permpvalues(const permjob &job, std::vector<double> *perm);

/* The counts behind permpvalues: #{b : |W_b(m)| >= |W(m)|} per radius and
 * dimension, same layout, over the job's B reorderings of job.x, the
 * stream standing after `start` draws (0 for permpvalues' own run).  With
 * job.x reordering b0 - 1 of a series and `start` the place reorder gives
 * for it, they are the counts over reorderings b0 ... b0 + B - 1 of that
 * series' run, so runs over the parts of [0, B) add up to the whole.
 * false when stopped. */
bool permhits(const permjob &job, std::uint64_t start, std::vector<std::int64_t> *hits);

/* The permutation p-value of one W from its count over B reorderings. */
double permp(std::int64_t hits, std::int64_t B, double w);

/* Applies `count` reorderings of the run to y[0 ... n - 1] in place, the
 * stream standing after `at` draws, and returns the draws made by then:
 * from the series itself and at = 0, count = b + 1 gives reordering b. */
std::uint64_t reorder(double *y, int n, std::uint64_t seed, std::uint64_t at, std::int64_t count);

#endif
