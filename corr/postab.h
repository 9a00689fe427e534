/* The position table shared by the fast and the reference correlation
 * integrals: the series' values (or the norms of its histories) with their
 * time indices, sorted by value. */
#ifndef VELMORA_POSTAB_H
#define VELMORA_POSTAB_H

#include <cstdint>

struct posrec {
    double value;
    int index;
};

/* Sort order of the table: ascending value, every NaN after all numbers.
 * 0 only for values that are really equal (or two NaNs), so the order is a
 * strict weak ordering for any input.  qsort-style: entries by address. */
int comp(const void *a, const void *b);

struct workspace;

/* The workspace's table, made (zero-filled) for n entries unless it
 * already has them. */
posrec *postab_get(workspace *w, int n);

/* Sorts entries 0 ... count - 1 with comp and returns the last entry in use
 * (null when count is 0). */
posrec *postab_sort(workspace *w, int count);

/* Makes the radix sort's second table for count entries unless it has
 * them already. */
void postab_spare(workspace *w, int count);

/* Sorts entries 0 ... count - 1 of a table of numbers (no NaN) into the
 * same value order, by radix on the bits of the values; allocates nothing
 * once postab_spare(w, count) has been called. */
void postab_radix(workspace *w, int count);

/* postab_radix in parts that threads can share, with the same result:
 * split_cuts (one thread), then split_count for every chunk, split_places
 * (one thread), split_scatter for every chunk, and split_sort for every
 * bucket, each step begun when the one before it has ended.  The arrays
 * are the workspace's, for at most `chunks` and `buckets`; postab_spare
 * must have been called. */
struct splitsort {
    int chunks, buckets;
    std::uint64_t *sample; /* 16 keys per bucket */
    std::uint64_t *cuts;   /* buckets - 1, padded to `padded` (room for 2 * buckets) */
    int padded;
    unsigned *counts;      /* per chunk and bucket */
    int *first;            /* buckets + 1 */
    int *bucket;           /* per entry, between the count and the scatter */
};
void split_cuts(workspace *w, int count, splitsort *s);
void split_count(workspace *w, int count, splitsort *s, int chunk);
void split_places(int count, splitsort *s);
void split_scatter(workspace *w, int count, splitsort *s, int chunk);
void split_sort(workspace *w, splitsort *s, int bucket);

#endif
