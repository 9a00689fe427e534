/* The BDS statistic of one embedding dimension. */
#ifndef VELMORA_CSTAT_H
#define VELMORA_CSTAT_H

#include "../corr/counts.h"

/* W(m) from C(1), C(m), K, the dimension m and the number N of measured
 * points.  Pure. */
double cstat(double c1, double cm, double k, int m, int N);

/* x multiplied by itself n times; 1 for n <= 0. */
double ipow(double x, int n);

/* W(m) = raw / se, as doubles: raw = C(m) - C(1)^m and se = sqrt(sigma(m)^2
 * / N). */
struct bdsterms {
    double w, raw, se;
};

/* W(m) from the integer counts of one call, for 2 <= m <= c->maxm: cstat's
 * own bits (C(1), K and C(m) formed as the correlation integrals form
 * them) where they lie within 5e-10 of the statistic formed from exact
 * differences of the counts, otherwise that statistic, within about 1e-12
 * of the exact value.  w and se are NaN where the exact variance is zero
 * (K = C(1)^2, as when every pair is close or none is); all three are NaN for N < 3, an
 * m outside 2 ... c->maxm, and counts that no series gives.  Pure. */
bdsterms bdsstat(const fkccounts *c, int m);

/* out[m] = bdsstat(c, m) for m = 2 ... M (M <= MAXDIM), bit for bit, with
 * the work that the dimensions share done once. */
void bdsstats(const fkccounts *c, int M, bdsterms *out);

#endif
