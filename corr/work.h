/* The module's work arrays as one object: the position table, the windows
 * and ranks of dimension 1, the rings and counts of each thread's part of
 * the sweep, the bit-count table, and what the latest call left for the
 * row reader.  The module keeps one instance; everything in it is made on
 * the calling thread, before any worker starts. */
#ifndef VELMORA_WORK_H
#define VELMORA_WORK_H

#include <cstdint>

#include "postab.h"

/* Rows of one ring: enough for dimension 16, the largest the sweep raises
 * to, and one more row for the running AND. */
constexpr int RINGROWS = 17;
/* Words after the end of every ring row that a vector kernel may touch. */
constexpr int RINGSLACK = 16;

struct workspace {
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
    /* the first tile of each row block, `blocks` + 1 of them */
    std::int64_t *tilestart;
    int blockcap;
    /* per thread slot: one ring and the counts of dimensions 0 ... 16 */
    int slots;
    void *ringmem;          /* the allocation the rings are aligned in */
    std::uint16_t *rings;   /* 64-byte aligned */
    std::int64_t *counts;
    /* lookup[v]: set bits among bits 0 ... 14 of v */
    int *lookup;
    /* tile shape (rows, words), the work that earns a thread one more,
     * each 0 for the default */
    int tilerows, tilewords;
    std::int64_t perthread;
    /* the latest fast call: n, eps, whether dimension 1 came from ranks,
     * and the rank shift */
    int lastn, lastranked, lastshift;
    double lasteps;
};

/* The module's one instance. */
workspace *modulework();

/* The tile shape in force. */
int tilerows(const workspace *w);
int tilewords(const workspace *w);

/* Makes the per-point arrays for n points and `blocks` row blocks, unless
 * they already fit. */
void makepoints(workspace *w, int n, int blocks);

/* At least `slots` rings and count rows. */
void makeslots(workspace *w, int slots);

/* The bit-count table, made on first use. */
const int *makelookup(workspace *w);

/* Releases every array; the next call makes them again. */
void freework(workspace *w);

/* Words per ring row (with slack) and ring words per slot. */
int ringstride(const workspace *w);

#endif
