/* The band sweep: rows of dimension 1 made just in time into small rings,
 * raised by AND with the rows after them and counted, tile by tile, on as
 * many threads as the call earns. */
#ifndef VELMORA_BAND_H
#define VELMORA_BAND_H

#include <cstdint>

#include "pairs.h"

/* What one call hands to every part of its sweep: rows [r0, r1) of the
 * triangle of the N measured points. */
struct sweep {
    const dimension1 *d;
    int remove, maxm;
    int r0, r1;
    bool count1; /* count dimension 1 too (t[1]), for a range of rows */
};

/* Words in row i of a series of n: one per 15 pairs, plus one. */
inline int rowwords(int n, int i)
{
    return (n - 1 - i) / 15 + 1;
}

/* Row blocks of `rows` rows of the triangle. */
inline int rowblocks(const workspace *w, int rows)
{
    return rows > 0 ? static_cast<int>((static_cast<std::int64_t>(rows) + tilerows(w) - 1) / tilerows(w)) : 0;
}

/* t[m] for m = 2 ... maxm (maxm <= 16), and t[1] when count1: the
 * unordered pairs (i, j), r0 <= i < r1, i < j < N, whose m-histories are
 * within eps, through the tail masks, on at most `slots` threads.
 * Dimension 1 (dim1run's sort, windows and sums into *sums) is made first,
 * by the sweep's threads together when the call is ranked and long, else
 * by one of them, and before any of them reads a row; it is made even
 * when there is nothing to sweep.  Every array must be made (dim1plan)
 * for rowblocks(r1 - r0): the sweep allocates none.  false when the
 * settings' stop flag ended the sweep early. */
bool bandcounts(const sweep *s, int slots, std::int64_t *t, dim1sums *sums);

/* The threads a sweep of `rows` rows of a triangle of N to dimension maxm
 * earns: one for a short call, more as it grows, at most fkcthreads. */
int callthreads(const workspace *w, int rows, int N, int maxm);

#endif
