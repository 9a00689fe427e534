/* The band sweep: rows of dimension 1 made just in time into small rings,
 * raised by AND with the rows after them and counted, tile by tile, on as
 * many threads as the call earns. */
#ifndef VELMORA_BAND_H
#define VELMORA_BAND_H

#include <cstdint>

#include "kernels.h"
#include "work.h"

/* What one call hands to every part of its sweep. */
struct sweep {
    workspace *w;
    const kernels *k;
    const double *x; /* the series, for rows filled from it */
    int n, N, remove, maxm;
    double eps;
    bool ranked; /* dimension 1 from the windows and ranks */
    int shift;   /* ranks are sorted positions shifted right by this */
};

/* Words in row i of a series of n: one per 15 pairs, plus one. */
inline int rowwords(int n, int i)
{
    return (n - 1 - i) / 15 + 1;
}

/* Row blocks of the triangle of N rows. */
inline int rowblocks(const workspace *w, int N)
{
    return N > 0 ? static_cast<int>((static_cast<std::int64_t>(N) + tilerows(w) - 1) / tilerows(w)) : 0;
}

/* Words [u0, u0 + count) of row r of dimension 1 (r >= n: an empty row). */
void makerow(const sweep *s, int r, int u0, int count, std::uint16_t *out);

/* t[m] for m = 2 ... maxm (maxm <= 16): the unordered pairs i < j < N
 * whose m-histories are within eps, through the tail masks, on at most
 * `slots` threads.  The per-point arrays must be made for rowblocks(N);
 * the rings are made here, on the calling thread. */
void bandcounts(sweep *s, int slots, std::int64_t *t);

/* The same, with first(firstarg) run on the calling thread while the
 * sweep's threads are being made, before any of them reads the sweep's
 * arrays (it makes them: the sort and the windows); it must not allocate.
 * It runs even when there is nothing to sweep. */
void bandcounts(sweep *s, int slots, std::int64_t *t, void (*first)(void *), void *firstarg);

/* The threads a sweep of N rows to dimension maxm earns: one for a
 * short call, more as it grows, at most the machine's processors and at
 * most VELMORA_THREADS. */
int callthreads(int N, int maxm);

#endif
