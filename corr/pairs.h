/* Dimension 1, decided and made in one place: the sort, the neighbour
 * counts of the measured points, and the rows of dimension 1 that the
 * sweep raises. */
#ifndef VELMORA_PAIRS_H
#define VELMORA_PAIRS_H

#include <cstdint>

#include "kernels.h"
#include "work.h"

/* How one call makes dimension 1.  With finite values and eps >= 0, the
 * neighbours of a point are a window of the sorted order, and a row is
 * the later points whose rank lies in the window (`ranked`; beyond 65,535
 * points ranks are sorted positions shifted right by `shift`, and the
 * members of the window's two edge buckets that lie outside it are
 * cleared exactly).  Any other input takes the plain
 * scans and rows filled from the series, which follow the definition for
 * any value. */
struct dimension1 {
    workspace *w;
    const kernels *k;
    const double *x;
    int n, N;
    double eps;
    bool ranked;
    int shift;
    int merge; /* ranked beyond 65,535 points: buckets 2^merge apart share
                  the edge ranges' entries (makerow) */
};

/* The sums over the measured points of g and g * g (g: the measured
 * points within eps of a point, itself included). */
struct dim1sums {
    std::int64_t s1;
    double s2;                /* each g * g exact, summed as doubles in sorted order */
    std::uint64_t s2lo, s2hi; /* the exact sum, 128 bits */
};

/* Decides how dimension 1 is made and makes every array of the call, the
 * sweep's of `blocks` row blocks included (makearrays); fills and leaves
 * the table unsorted.  On the calling thread, before any worker starts. */
void dim1plan(workspace *w, const double *x, int n, int N, double eps, int blocks, dimension1 *d);

/* The serial part: the sort, then the windows or the scans, and the sums.
 * Allocates nothing. */
void dim1run(const dimension1 *d, dim1sums *out);

/* The windows of dimension 1 in parts that threads can share, once the
 * table is sorted (ranked calls): windows_part for part = 0 ... parts - 1,
 * each writing the g of its entries into g[sorted position] (n of them),
 * then windows_total, whose sums are dim1run's. */
void windows_part(const dimension1 *d, int parts, int part, std::int64_t *g, dim1sums *out);
void windows_total(const dimension1 *d, const dim1sums *parts, int count, const std::int64_t *g, dim1sums *out);

/* After the windows, on one thread: each point's link to the point
 * before it of its group (bucketed ranks; else nothing). */
void edgelinks(const dimension1 *d);

/* What one thread of a sweep knows of the edge buckets near the rows it
 * makes (ranked calls beyond 65,535 points): per group of buckets, the low
 * 16 bits of the time index of the last point of the group among the
 * points of row r's tile from word u0 (15 tilewords points from r + 1 +
 * 15 u0), which the links lead back from.  A row moves it on from the row
 * before it by the one point that enters, and looks up its two edge
 * buckets' groups: only a group that has a point in the tile costs more. */
struct edgerange {
    std::uint16_t *table;
    int length; /* the tile's points */
    int u0, r;  /* r < 0: no range yet */
};

/* The tables of a sweep's threads, one after the other, `entries` each
 * (mem null: the rows find the edge buckets' members by a scan). */
struct edgetables {
    std::uint16_t *mem;
    int entries, length;
};

/* The tables of `slots` threads, in the sort's second table (on the
 * calling thread). */
edgetables edgeplan(const dimension1 *d, int slots);

/* An empty range on slot `slot`'s table, once dim1run has run. */
void edgestart(const edgetables *t, int slot, edgerange *e);

/* Words [u0, u0 + count) of row r of dimension 1 (r >= n: an empty row),
 * once dim1run has run.  A thread that makes rows one after the other
 * passes its edge range (any order is right; consecutive rows of one tile
 * column cost least); null finds the edge buckets' members by a scan of
 * the row's ranks. */
void makerow(const dimension1 *d, int r, int u0, int count, std::uint16_t *out, edgerange *e);

#endif
