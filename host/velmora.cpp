/*
 * velmora: the BDS test as an Ox extension module.
 *
 * The host loads velmora.so (Linux) or velmora.dll (Windows) and calls
 *
 *   TestBds_C(result, args, nargs)   args: 1 x n series, integer M, double eps
 *                                    result: 1 x (M - 1) row of W(2) ... W(M)
 *   BdsFree_C(result, args, nargs)   releases the work arrays
 *
 * Arguments are read through the accessors of the interpreter's value
 * record (oxapi.h), and only after the host's check functions have passed
 * them; a failed check never returns here.  A negative column count or an
 * M outside 1 ... 16 is refused with a line on standard output, the
 * return value left as it was; within them no size the module forms from
 * n and M overflows.  The interpreter's calls share
 * one workspace, made by the first test and released by BdsFree_C, so
 * they must not overlap, as the interpreter's never do.
 */
#include <cstdio>

#include "../corr/fkc.h"
#include "../stat/bds.h"
#include "oxapi.h"

#if defined(_WIN32)
#define VELMORA_EXPORT
#else
#define VELMORA_EXPORT __attribute__((visibility("default")))
#endif

extern "C" VELMORA_EXPORT void OXCALL TestBds_C(OxValue *rtn, OxValue *pv, int nargs);
extern "C" VELMORA_EXPORT void OXCALL BdsFree_C(OxValue *rtn, OxValue *pv, int nargs);

/* The interpreter's workspace: null at load, with nothing run to make it so. */
static workspace *hostwork;

void OXCALL TestBds_C(OxValue *rtn, OxValue *pv, int nargs)
{
    (void)nargs;
    OxLibCheckType(OX_MATRIX, pv, 0, 0);
    OxLibCheckType(OX_INT, pv, 1, 1);
    OxLibCheckType(OX_DOUBLE, pv, 2, 2);
    int n = OxMatc(pv, 0);
    OxLibCheckMatrixSize(pv, 0, 0, 1, n);

    /* a column count no interpreter gives, refused before any sum or
     * product is formed from it (n - M + 1 overflows at -2^31) */
    if (n < 0) {
        std::printf("TestBds_C: the series' column count must be 0 or more\n");
        return;
    }
    int M = OxInt(pv, 1);
    double eps = OxDbl(pv, 2);
    /* The two tail-mask words of a grid row drop the final M - 1 points
     * only while M <= MAXDIM, and the result needs M - 1 >= 0 columns. */
    if (M < 1 || M > MAXDIM) {
        std::printf("TestBds_C: M must lie between 1 and %d\n", MAXDIM);
        return;
    }
    const double *x = n > 0 ? OxMat(pv, 0)[0] : nullptr;

    OxLibValMatMalloc(rtn, 1, M - 1);
    double *row = M > 1 ? OxMat(rtn, 0)[0] : nullptr;

    if (!hostwork)
        hostwork = workspace_new(nullptr);
    bdsout out;
    bdsrun(hostwork, x, n, M, eps, &out);
    for (int m = 2; m <= M; m++)
        row[m - 2] = out.w[m];
}

void OXCALL BdsFree_C(OxValue *rtn, OxValue *pv, int nargs)
{
    (void)rtn;
    (void)pv;
    (void)nargs;
    workspace_free(hostwork);
    hostwork = nullptr;
}
