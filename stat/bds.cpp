/* The test as the entry point runs it, with C(1), C(m) and K kept. */
#include "bds.h"

#include <mutex>

#include "../corr/fkc.h"
#include "cstat.h"

static std::mutex worklock; /* the work arrays of fkc serve one call at a time */

BdsValues bdsvalues(const double *x, int n, int M, double eps)
{
    BdsValues r;
    r.c.assign(M + 1, 0.0);
    r.points = n - M + 1;
    {
        std::lock_guard<std::mutex> hold(worklock);
        try {
            fkc(x, n, &r.k, r.c.data(), M, M - 1, eps);
        } catch (...) {
            /* an embedding whose outofmemory throws: give back whatever
             * the failed call had made before passing the failure on */
            freeall();
            throw;
        }
    }
    for (int m = 2; m <= M; m++)
        r.w.push_back(cstat(r.c[1], r.c[m], r.k, m, r.points));
    return r;
}
