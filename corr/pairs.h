/* Dimension 1: the neighbour counts of the measured points, and what the
 * rows of dimension 1 are made from. */
#ifndef VELMORA_PAIRS_H
#define VELMORA_PAIRS_H

#include <cstdint>

#include "postab.h"

/* For a sorted table of finite values and eps >= 0: the window [lo, hi]
 * of every point (by time index) in sorted order, its rank shifted right
 * by `shift` in rev[n - 1 - index], and the sums S1 of g and S2 of g * g
 * (g: for a measured point, the measured points within eps, itself
 * included; 0 for the others), summed in sorted order. */
void windows(const posrec *table, int n, int N, double eps, int shift, int *lo, int *hi, std::uint16_t *rev,
             std::int64_t *s1, double *s2);

/* S1 and S2 for any values and eps, by scanning the sorted table from
 * every entry until a difference fails the test against eps. */
void neighbours(const posrec *table, int n, int N, double eps, std::int64_t *s1, double *s2);

/* Words [u0, u0 + count) of row r of dimension 1 straight from the
 * series: the bit of (r, j) set when |x[j] - x[r]| <= eps. */
void fillrow(const double *x, int n, int r, double eps, int u0, int count, std::uint16_t *out);

#endif
