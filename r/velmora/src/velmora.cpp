/* The package's one native routine, C_bds: the BDS test through the core's
 * correlation integrals and statistic, with the program's radii, p-values
 * and seeded reorderings.
 *
 * R's errors jump over C++ frames, so no R error is raised while a C++
 * object is alive: the results are allocated as R vectors first, the C++
 * work writes into them inside one try block, and an error found there is
 * raised only once that block has been left.  The R side has checked the
 * arguments; the checks here only keep a direct call from reading out of
 * bounds. */
#define R_NO_REMAP
#define STRICT_R_HEADERS
#include <R.h>
#include <R_ext/Rdynload.h>
#include <Rinternals.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <thread>
#include <vector>

#include "corr/fkc.h"
#include "stat/bds.h"
#include "stat/permute.h"
#include "stat/sd.h"

namespace {

void checkinterrupt(void *)
{
    R_CheckUserInterrupt();
}

/* True when the user has asked to stop; the interrupt does not jump. */
bool interrupted()
{
    return R_ToplevelExec(checkinterrupt, nullptr) == FALSE;
}

struct Out {
    double *w, *p, *perm, *eps, *c1, *cm, *k;
};

/* The tests of every radius, then the permutation p-values; an empty
 * string, or the reason it stopped. */
const char *run(const std::vector<double> &x, int M, const std::vector<double> &radius, int B,
                std::uint64_t seed, const Out &out)
{
    int n = static_cast<int>(x.size());
    std::size_t R = radius.size(), D = M - 1;
    std::vector<double> w(R * D);
    struct owner {
        workspace *w = workspace_new(nullptr);
        ~owner() { workspace_free(w); }
    } work;
    bdsout v;
    for (std::size_t e = 0; e < R; e++) {
        if (interrupted())
            return "interrupted";
        bdsrun(work.w, x.data(), n, M, radius[e], &v);
        out.c1[e] = v.c[1];
        out.k[e] = v.k;
        for (std::size_t d = 0; d < D; d++) {
            /* column-major R matrices, radius by dimension */
            w[e * D + d] = v.w[d + 2];
            out.w[e + d * R] = v.w[d + 2];
            out.p[e + d * R] = pvalue(v.w[d + 2]);
            out.cm[e + d * R] = v.c[d + 2];
        }
    }
    if (B == 0)
        return "";
    /* the run stops between tiles once the flag is set; the calling thread
     * looks for an interrupt while the workers run */
    std::atomic<int> stop{0};
    std::vector<double> perm;
    permjob job{x.data(), n, M, radius.data(), static_cast<int>(R), w.data(), B, seed, 0, &stop, {}};
    bool done = false;
    std::exception_ptr failure;
    std::thread runner([&] {
        try {
            done = permpvalues(job, &perm);
        } catch (...) {
            failure = std::current_exception();
        }
        stop.store(2);
    });
    while (stop.load() != 2) {
        if (stop.load() == 0 && interrupted())
            stop.store(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    runner.join();
    if (failure)
        std::rethrow_exception(failure);
    if (!done)
        return "interrupted";
    for (std::size_t e = 0; e < R; e++)
        for (std::size_t d = 0; d < D; d++)
            out.perm[e + d * R] = perm[e * D + d];
    return "";
}

SEXP matrix(SEXP list, int i, const char *name, int rows, int cols)
{
    SEXP v = Rf_allocMatrix(REALSXP, rows, cols);
    SET_VECTOR_ELT(list, i, v);
    SET_STRING_ELT(Rf_getAttrib(list, R_NamesSymbol), i, Rf_mkChar(name));
    std::memset(REAL(v), 0, sizeof(double) * rows * cols);
    return v;
}

SEXP vector(SEXP list, int i, const char *name, int len)
{
    SEXP v = Rf_allocVector(REALSXP, len);
    SET_VECTOR_ELT(list, i, v);
    SET_STRING_ELT(Rf_getAttrib(list, R_NamesSymbol), i, Rf_mkChar(name));
    std::memset(REAL(v), 0, sizeof(double) * len);
    return v;
}

} // namespace

/* x: the series (double, finite); m: the largest dimension; eps: radii, or
 * with bysd TRUE multiples of the sample standard deviation; permutations
 * and seed as the program's -p and --seed.  A list of w, p, perm (NULL
 * without permutations), eps, c1, cm, k, points. */
extern "C" SEXP C_bds(SEXP x, SEXP m, SEXP eps, SEXP bysd, SEXP permutations, SEXP seed)
{
    if (TYPEOF(x) != REALSXP || TYPEOF(eps) != REALSXP || Rf_length(eps) < 1 || XLENGTH(x) > INT_MAX)
        Rf_error("C_bds: x and eps must be double vectors");
    int M = Rf_asInteger(m), B = Rf_asInteger(permutations);
    double s = Rf_asReal(seed);
    if (M < 2 || M > 16 || XLENGTH(x) < M + 2 || B == NA_INTEGER || B < 0 || !(s >= 0 && s <= 2147483647.0))
        Rf_error("C_bds: arguments out of range");
    int n = static_cast<int>(XLENGTH(x)), R = Rf_length(eps), D = M - 1;

    SEXP res = PROTECT(Rf_allocVector(VECSXP, 8));
    Rf_setAttrib(res, R_NamesSymbol, Rf_allocVector(STRSXP, 8));
    Out out;
    out.w = REAL(matrix(res, 0, "w", R, D));
    out.p = REAL(matrix(res, 1, "p", R, D));
    out.perm = B > 0 ? REAL(matrix(res, 2, "perm", R, D)) : nullptr;
    SET_STRING_ELT(Rf_getAttrib(res, R_NamesSymbol), 2, Rf_mkChar("perm"));
    out.eps = REAL(vector(res, 3, "eps", R));
    out.c1 = REAL(vector(res, 4, "c1", R));
    out.cm = REAL(matrix(res, 5, "cm", R, D));
    out.k = REAL(vector(res, 6, "k", R));
    SET_VECTOR_ELT(res, 7, Rf_ScalarInteger(n - M + 1));
    SET_STRING_ELT(Rf_getAttrib(res, R_NamesSymbol), 7, Rf_mkChar("points"));

    const double *xp = REAL(x), *ep = REAL(eps);
    bool scaled = Rf_asLogical(bysd) == TRUE;
    char why[200] = "";
    try {
        std::vector<double> series(xp, xp + n), radius(ep, ep + R);
        if (scaled) {
            double sd = samplesd(series.data(), n);
            for (double &r : radius)
                r *= sd;
        }
        std::memcpy(out.eps, radius.data(), sizeof(double) * R);
        std::snprintf(why, sizeof why, "%s", run(series, M, radius, B, static_cast<std::uint64_t>(s), out));
    } catch (const std::bad_alloc &) {
        std::snprintf(why, sizeof why,
                      "not enough memory for a series of %d values (the work arrays take about %.3g MB)", n,
                      static_cast<double>(n) * 42 / 1e6);
    } catch (const std::exception &e) {
        std::snprintf(why, sizeof why, "%s", e.what());
    }
    if (why[0])
        Rf_error("%s", why);
    UNPROTECT(1);
    return res;
}

/* through void (*)(), which converts to and from every function type */
static const R_CallMethodDef calls[] = {
    {"C_bds", reinterpret_cast<DL_FUNC>(reinterpret_cast<void (*)()>(&C_bds)), 6},
    {nullptr, nullptr, 0},
};

extern "C" void R_init_velmora(DllInfo *dll)
{
    R_registerRoutines(dll, nullptr, calls, nullptr, nullptr);
    R_useDynamicSymbols(dll, FALSE);
    R_forceSymbols(dll, TRUE);
}
