/* One BDS test through the correlation integrals and the statistic, for
 * programs that link the module's routines directly rather than load the
 * module (the Python and R packages). */
#ifndef VELMORA_BDS_H
#define VELMORA_BDS_H

#include <vector>

struct BdsValues {
    std::vector<double> w; /* W(2) ... W(M): w[m - 2] */
    std::vector<double> c; /* C(1) ... C(M): c[m]; c[0] unused */
    double k;              /* K */
    int points;            /* N = n - M + 1, on which every dimension is measured */
};

/* The test of x[0 ... n - 1] at largest dimension M (2 ... 16) and radius
 * eps.  Calls from several threads are served one at a time, since they
 * share the module's work arrays.  When outofmemory throws, the work
 * arrays are released and the exception passes on. */
BdsValues bdsvalues(const double *x, int n, int M, double eps);

#endif
