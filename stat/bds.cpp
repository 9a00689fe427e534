/* The test as every caller runs it. */
#include "bds.h"

#include <cmath>

#include "cstat.h"

bool bdsrun(workspace *w, const double *x, int n, int M, double eps, bdsout *out)
{
    out->M = M;
    out->N = n - M + 1;
    if (!fkccount(w, x, n, M, M - 1, eps, &out->counts))
        return false;
    fkcintegrals(&out->counts, &out->k, out->c);
    for (int m = 2; m <= M; m++)
        out->w[m] = cstat(out->c[1], out->c[m], out->k, m, out->N);
    return true;
}

double pvalue(double w)
{
    return std::erfc(std::fabs(w) / std::sqrt(2.0));
}
