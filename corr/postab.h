/* The position table shared by the fast and the reference correlation
 * integrals: the series' values (or the norms of its histories) with their
 * time indices, sorted by value. */
#ifndef VELMORA_POSTAB_H
#define VELMORA_POSTAB_H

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

#endif
