/* Correlation integrals of a series: C(1), the triple estimate K and C(m)
 * for m = 2 ... maxm, all over the first N = n - remove points. */
#ifndef VELMORA_FKC_H
#define VELMORA_FKC_H

#include <cstdint>

/* The fast routine: one sort, a packed triangular pair grid (15 pair bits
 * per 16-bit word), row ANDs to raise the dimension, table counts with tail
 * masks.  Writes K through k, C(1) to c[1] and C(m) to c[m].
 * Limits: n >= 0, 0 <= remove <= 15, remove >= maxm - 1. */
void fkc(const double *x, int n, double *k, double *c, int maxm, int remove, double eps);

/* The grid-free reference routine: same arguments, same results, by sorting
 * the m-histories by their maximum norm.  Prints its progress on stdout.
 * Limits: n >= 0, n >= maxm - 1. */
void fkc_slow(const double *x, int n, double *k, double *c, int maxm, int remove, double eps);

/* Pieces of fkc, working on its arrays. */
void genmask(int i, int n, int w, int remove, int *rowmask);
void embed(int n, int m);
double evalc(int N);

/* Releases every work array; the next call makes them again. */
void freeall();

/* Row i of the pair grid as the latest fkc left it, and its word count
 * (for tests and benchmarks; null and 0 when there is no such row). */
const std::uint16_t *gridrow(int i, int *words);

/* The tail masks of row i as the latest fkc left them. */
const int *rowmask(int i);

#endif
