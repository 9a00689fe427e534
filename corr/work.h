/* A workspace: the arrays of one caller's calls (the position table, the
 * windows and ranks of dimension 1, the rings and counts of each thread's
 * part of the sweep) and the settings they run with.
 * Private to the correlation routines; callers hold it through fkc.h.
 * Everything in it is made on the calling thread, before any worker
 * starts. */
#ifndef VELMORA_WORK_H
#define VELMORA_WORK_H

#include <cstdint>

#include "fkc.h"
#include "postab.h"
#include "threads.h"

/* Rows of one ring: enough for dimension 16, the largest the sweep raises
 * to, and one more row for the running AND. */
constexpr int RINGROWS = MAXDIM + 1;
/* Words after the end of every ring row that a vector kernel may touch:
 * none of today's kernels does (each stays within its count), so
 * this is headroom for a wider one, not a need of the present set. */
constexpr int RINGSLACK = 16;

struct workspace {
    fkcsettings set;
    /* position table: the series sorted by value */
    posrec *table;
    int tablen;
    /* the radix sort's second table */
    posrec *spare;
    int sparelen;
    /* per point, for `pointn` points: the sorted window [lo, hi] of each
     * point by time index, and the ranks in reverse time order after
     * `rankpad` sentinel entries */
    int pointn, rankpad;
    int *lo, *hi;
    std::uint16_t *rankmem;
    /* the first column of each block of the sweep's rows (band.cpp),
     * `blocks` + 1 of them */
    std::int64_t *tilestart;
    int blockcap;
    /* the threads kept between calls (settings' keepthreads), or null */
    crew *kept;
    /* per thread slot: one ring and the counts of dimensions 0 ... 16,
     * made at once for the most slots the workspace may use */
    int slots;
    void *ringmem;          /* the allocation the rings are aligned in */
    std::uint16_t *rings;   /* 64-byte aligned */
    std::int64_t *counts;
    /* the split sort's arrays (postab.h), for SPLITPER chunks and buckets
     * per slot */
    std::uint64_t *splitkeys;
    unsigned *splitcounts;
    int *splitfirst;
};

/* The tile shape in force. */
int tilerows(const workspace *w);
int tilewords(const workspace *w);

/* Every array of a call on n points, at once on the calling thread, unless
 * it already fits: the position table (and the sort's second table when
 * the call is ranked), the per-point arrays for `blocks` row blocks, the
 * rings, counts and split arrays of as many slots as the workspace may
 * ever use, and the kept crew when the settings keep threads. */
void makearrays(workspace *w, int n, int blocks, bool ranked);

/* The crew that a call's threads run on: the kept one, made here, or
 * null for threads of the call's own. */
crew *callcrew(workspace *w);

/* Chunks and buckets of the split sort per thread slot. */
constexpr int SPLITPER = 2;

/* The split sort's arrays for `chunks` chunks and buckets, at most
 * SPLITPER per slot made. */
splitsort splitarrays(const workspace *w, int chunks);

/* Words per ring row (with slack) and ring words per slot. */
int ringstride(const workspace *w);

#endif
