/* The test as every caller runs it: the counts, the integrals formed from
 * them, and the statistic of each dimension from the counts (cstat's own
 * order wherever that is accurate, an exact form where it cancels). */
#include "bds.h"

#include <cmath>

#include "cstat.h"
#include "erfc.h"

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
    bdsterms t[MAXDIM + 1];
    bdsstats(counts, M, t);
    for (int m = 2; m <= M; m++) {
        out->w[m] = t[m].w;
        out->raw[m] = t[m].raw;
        out->se[m] = t[m].se;
    }
}

double pvalue(double w)
{
    return erfcof(std::fabs(w) / std::sqrt(2.0));
}
