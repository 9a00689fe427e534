/* One BDS test, the path every caller takes: the module's entry point,
 * the program and the packages.  The counts come from fkc's routines on
 * the caller's workspace, the statistic of each dimension from bdsstat. */
#ifndef VELMORA_BDS_H
#define VELMORA_BDS_H

#include "../corr/fkc.h"

/* Everything one test gives, indexed by dimension m = 2 ... M (c[1] is
 * C(1); entries below 2 of w are unused). */
struct bdsout {
    int M, N; /* N = n - M + 1: the points every dimension is measured on */
    fkccounts counts;
    double k;
    double c[MAXDIM + 1];
    double w[MAXDIM + 1];
    /* W(m) = raw[m] / se[m] exactly: C(m) - C(1)^m and its standard error */
    double raw[MAXDIM + 1], se[MAXDIM + 1];
};

/* The test of x[0 ... n - 1] at largest dimension M (1 ... 16) and radius
 * eps, on w.  false when the settings' stop flag ended it; *out is then
 * not a result. */
bool bdsrun(workspace *w, const double *x, int n, int M, double eps, bdsout *out);

/* The rest of a test from its counts (counts->maxm = M), as bdsrun forms
 * it: for callers that add the counts of parts of the pair triangle. */
void bdsfromcounts(const fkccounts *counts, int M, bdsout *out);

/* The two-sided p-value of W from the standard normal, erfc(|W| / sqrt 2)
 * by our own erfc (erfc.h), the same bits on every platform; NaN for a NaN
 * W. */
double pvalue(double w);

#endif
