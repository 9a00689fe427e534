/* Correlation integrals of a series: C(1), the triple estimate K and C(m)
 * for m = 2 ... maxm, all over the first N = n - remove points. */
#ifndef VELMORA_FKC_H
#define VELMORA_FKC_H

#include <cstdint>

/* The fast routine: one sort, the windows of dimension 1, then the rows of
 * the packed triangular pair grid (15 pair bits per 16-bit word) made a
 * band at a time, raised by ANDs with the rows after them and counted
 * through tail masks, on as many threads as the call earns (at most the
 * machine's processors, at most VELMORA_THREADS).  Writes K through k,
 * C(1) to c[1] and C(m) to c[m].
 * Limits: n >= 0, 0 <= remove <= 15, remove >= maxm - 1, maxm <= 16. */
void fkc(const double *x, int n, double *k, double *c, int maxm, int remove, double eps);

/* The grid-free reference routine: same arguments, same results, by sorting
 * the m-histories by their maximum norm.  Prints its progress on stdout.
 * Limits: n >= 0, n >= maxm - 1. */
void fkc_slow(const double *x, int n, double *k, double *c, int maxm, int remove, double eps);

/* The tail masks of row i: rowmask[0] for the row's last word,
 * rowmask[1] for the word before, each 0xFFFF less the bits of the pairs
 * (i, j) with j >= n - remove (w pair positions per word). */
void genmask(int i, int n, int w, int remove, int *rowmask);

/* Raises a row by one dimension: row[u] &= next[u] for u < words, where
 * next is the row after it at dimension 1; returns the pair bits left. */
std::int64_t embed(std::uint16_t *row, const std::uint16_t *next, int words);

/* C(m) from the count t of unordered close pairs among N points. */
double evalc(std::int64_t t, int N);

/* Releases every work array; the next call makes them again. */
void freeall();

/* Row i of dimension m of the pair grid of the latest fkc call on the
 * series x, untouched by the tail masks, into row (rowwords words: n - 1 -
 * i pairs and the last, spare bits); returns the word count, 0 when there
 * is no such row.  For tests. */
int gridrow(const double *x, int i, int m, std::uint16_t *row);

#endif
