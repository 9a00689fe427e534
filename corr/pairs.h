/* Dimension 1 of the pair grid and the neighbour counts of the measured
 * points, for a sorted table of finite values and eps >= 0. */
#ifndef VELMORA_PAIRS_H
#define VELMORA_PAIRS_H

#include <cstdint>

#include "postab.h"

/* The sums of g and g * g over the sorted table (g: for a measured entry,
 * the measured entries within eps, itself included; 0 for the others), in
 * sorted order, and the number of unordered close pairs of all points. */
void paircounts(const posrec *table, int n, int N, double eps, std::int64_t *s1, double *s2, std::int64_t *close);

/* Sets the bit of every close pair in a cleared grid, from the window of
 * its lower-index member in sorted order: each scan writes into one row. */
void pairbits(const posrec *table, int n, double eps, std::uint16_t *const *start);

/* Writes every row of the grid straight from |x[j] - x[i]| <= eps, and
 * clears the first spare word: no clearing needed before. */
void pairfill(const double *x, int n, double eps, std::uint16_t *const *start);

#endif
