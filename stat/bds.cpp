/* The test as every caller runs it. */
#include "bds.h"

#include <cmath>

#include "cstat.h"

bool bdsrun(workspace *w, const double *x, int n, int M, double eps, bdsout *out)
{
    fkccounts counts;
    if (!fkccount(w, x, n, M, M - 1, eps, &counts))
        return false;
    bdsfromcounts(&counts, M, out);
    return true;
}

void bdsfromcounts(const fkccounts *counts, int M, bdsout *out)
{
    out->M = M;
    out->N = counts->N;
    out->counts = *counts;
    fkcintegrals(counts, &out->k, out->c);
    for (int m = 2; m <= M; m++) {
        out->w[m] = cstat(out->c[1], out->c[m], out->k, m, out->N);
        out->raw[m] = NAN;
        out->se[m] = NAN;
    }
}

double pvalue(double w)
{
    return std::erfc(std::fabs(w) / std::sqrt(2.0));
}
