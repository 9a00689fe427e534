/* The package's native routines: C_bds, the run of one series or of a
 * panel of them by the front-end core (stat/run.h), which holds every
 * limit and message, the radius rules, the trim of missing values at the
 * ends, the statistic and the p-values; C_radiuskind, the core's rule of
 * one radius argument; C_facts, the core's limits, defaults and names.
 *
 * R's errors jump over C++ frames, so no R error is raised while a C++
 * object is alive: the request is checked and the run made inside C++
 * functions that have returned (their objects gone) before any R vector is
 * allocated or any error raised; the results are allocated as R vectors
 * between the two, and the run writes into them. */
#define R_NO_REMAP
#define STRICT_R_HEADERS
#include <R.h>
#include <R_ext/Rdynload.h>
#include <Rinterface.h>
#include <Rinternals.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "stat/run.h"

namespace {

/* R's own missing value, NA, by its name; R's NaN as the core names it. */
const char *rna(double v)
{
    return R_IsNA(v) ? "NA" : nullptr;
}

argnames rnames()
{
    argnames names = frontnames("x", 1, "m", "permutations", "seed", "permutations = 999", "missing = \"trim\"");
    names.nanname = rna;
    return names;
}

const argnames NAMES = rnames();

/* A message for R, kept in a plain buffer that outlives the C++ frames. */
struct plaintext {
    char text[1024] = "";
    void set(const std::string &s) { std::snprintf(text, sizeof text, "%s", s.c_str()); }
};

/* The arguments as the R side hands them over: the series (a list of
 * double vectors) and their names in messages (a character vector). */
struct callargs {
    SEXP series, labels;
    double maxdim;
    int kind;
    const double *given;
    int radii;
    double permutations, seed;
    bool trim;
};

bdsrequest requestof(const callargs &a)
{
    bdsrequest rq;
    rq.trim = a.trim;
    rq.maxdim = a.maxdim;
    rq.kind = static_cast<radiuskind>(a.kind);
    rq.given.assign(a.given, a.given + a.radii);
    rq.permutations = a.permutations;
    rq.seed = a.seed;
    return rq;
}

/* The request's own limits, before the results are allocated. */
bool checked(const callargs &a, plaintext *why)
{
    try {
        std::string error;
        if (checkrequest(requestof(a), NAMES, &error))
            return true;
        why->set(error);
    } catch (const std::bad_alloc &) {
        why->set("not enough memory for the radii");
    }
    return false;
}

/* What R's thread met while it asked: an error that R raised there (a time
 * limit, say), kept from R's collector until C_bds raises it again. */
struct askstate {
    SEXP error = R_NilValue;
};

SEXP checkbody(void *)
{
    R_CheckUserInterrupt();
    return R_NilValue;
}

SEXP keeperror(SEXP condition, void *asked)
{
    R_PreserveObject(condition);
    static_cast<askstate *>(asked)->error = condition;
    return R_NilValue;
}

void checkinterrupt(void *asked)
{
    R_tryCatchError(checkbody, nullptr, keeperror, asked);
}

/* askstate from R's thread while a run goes on: true when the run must stop,
 * for the user's interrupt or an error R raised while it checked.  Neither
 * is let jump over the C++ frames; C_bds raises it again once they are
 * gone: the error as it was, anything else that left as an interrupt. */
bool interrupted(void *asked)
{
    return R_ToplevelExec(checkinterrupt, asked) == FALSE || static_cast<askstate *>(asked)->error != R_NilValue;
}

/* Where the report goes: column-major R matrices, radius by dimension. */
struct outlists {
    double *eps, *c1, *k;
    double *cm, *w, *p, *raw, *se, *perm;
    double *lead, *trail, *n, *points;
    int *shortseries;
};

void copy(const bdsreport &r, const outlists &out)
{
    std::size_t R = r.eps.size(), D = r.M - 1;
    for (std::size_t e = 0; e < R; e++) {
        out.eps[e] = r.eps[e];
        out.c1[e] = r.c1[e];
        out.k[e] = r.k[e];
        for (std::size_t d = 0; d < D; d++) {
            std::size_t from = reportat(e, static_cast<int>(d) + 2, r.M), to = e + d * R;
            out.cm[to] = r.cm[from];
            out.w[to] = r.stat[from];
            out.p[to] = r.pvalue[from];
            out.raw[to] = r.rawstat[from];
            out.se[to] = r.stderror[from];
            if (out.perm)
                out.perm[to] = r.perm[from];
        }
    }
    *out.lead = static_cast<double>(r.lead);
    *out.trail = static_cast<double>(r.trail);
    *out.n = static_cast<double>(r.n);
    *out.points = static_cast<double>(r.N);
    *out.shortseries = r.shortseries;
}

/* Where the report of a series goes: the list that alloc() made for it. */
outlists outof(SEXP res)
{
    auto at = [res](int i) { return REAL(VECTOR_ELT(res, i)); };
    outlists out;
    out.eps = at(0);
    out.c1 = at(1);
    out.k = at(2);
    out.cm = at(3);
    out.w = at(4);
    out.p = at(5);
    out.raw = at(6);
    out.se = at(7);
    out.perm = VECTOR_ELT(res, 8) == R_NilValue ? nullptr : at(8);
    out.shortseries = LOGICAL(VECTOR_ELT(res, 9));
    out.lead = at(11);
    out.trail = at(12);
    out.n = at(13);
    out.points = at(14);
    return out;
}

/* The run of every series into its list of results: done, or refused
 * with the reason in *why (the first refused series, by its label), or
 * stopped by the user's interrupt or by the error in asked.  One series
 * is one run; a panel's series are spread over the threads by the core. */
bdsoutcome run(const callargs &a, SEXP results, plaintext *why, askstate *asked)
{
    R_xlen_t count = XLENGTH(a.series);
    std::vector<panelseries> panel;
    try {
        for (R_xlen_t i = 0; i < count; i++) {
            SEXP v = VECTOR_ELT(a.series, i);
            panel.push_back({REAL(v), static_cast<std::int64_t>(XLENGTH(v)), CHAR(STRING_ELT(a.labels, i))});
        }
        std::vector<bdsreport> r(1);
        std::string error;
        std::size_t which = 0;
        bdsoutcome outcome;
        if (count == 1) {
            argnames named = NAMES;
            named.series = panel[0].name.c_str();
            outcome = watchedrun(panel[0].x, panel[0].n, requestof(a), named, &r[0], &error, interrupted, asked);
        } else {
            outcome = watchedpanel(panel, requestof(a), NAMES, &r, &error, &which, interrupted, asked);
        }
        if (outcome == bdsoutcome::done)
            for (R_xlen_t i = 0; i < count; i++)
                copy(r[i], outof(VECTOR_ELT(results, i)));
        if (outcome == bdsoutcome::refused)
            why->set(error);
        return outcome;
    } catch (const std::bad_alloc &) {
        try {
            why->set(static_cast<R_xlen_t>(panel.size()) == count ? nomemory(panel, requestof(a), "VELMORA_THREADS=1")
                                                                   : "not enough memory");
        } catch (const std::bad_alloc &) {
            why->set("not enough memory");
        }
    } catch (const std::exception &e) {
        why->set(e.what());
    }
    return bdsoutcome::refused;
}

SEXP element(SEXP list, int i, const char *name, SEXP v)
{
    SET_VECTOR_ELT(list, i, v);
    SET_STRING_ELT(Rf_getAttrib(list, R_NamesSymbol), i, Rf_mkChar(name));
    return v;
}

void reals(SEXP list, int i, const char *name, int rows, int cols)
{
    SEXP v = element(list, i, name, cols ? Rf_allocMatrix(REALSXP, rows, cols) : Rf_allocVector(REALSXP, rows));
    std::memset(REAL(v), 0, sizeof(double) * rows * (cols ? cols : 1));
}

/* One series' results, zeroed, for the run to fill: eps, c1, k, cm, w,
 * p, raw, se, perm (NULL without permutations), shortseries, note (NULL),
 * lead, trail, n and points. */
SEXP alloc(const callargs &a)
{
    int R = a.radii, D = static_cast<int>(a.maxdim) - 1;
    const char *fields[] = {"eps", "c1", "k", "cm", "w", "p", "raw", "se", "perm", "shortseries", "note",
                            "lead", "trail", "n", "points"};
    const int FIELDS = sizeof fields / sizeof fields[0];
    SEXP res = PROTECT(Rf_allocVector(VECSXP, FIELDS));
    Rf_setAttrib(res, R_NamesSymbol, Rf_allocVector(STRSXP, FIELDS));
    for (int i = 0; i < FIELDS; i++)
        SET_STRING_ELT(Rf_getAttrib(res, R_NamesSymbol), i, Rf_mkChar(fields[i]));
    for (int i = 0; i < 3; i++)
        reals(res, i, fields[i], R, 0);
    for (int i = 3; i < 8; i++)
        reals(res, i, fields[i], R, D);
    if (a.permutations > 0)
        reals(res, 8, "perm", R, D);
    /* a vector of its own: Rf_ScalarLogical gives R's shared constants */
    LOGICAL(element(res, 9, "shortseries", Rf_allocVector(LGLSXP, 1)))[0] = FALSE;
    for (int i = 11; i < FIELDS; i++)
        reals(res, i, fields[i], 1, 0);
    UNPROTECT(1);
    return res;
}

} // namespace

/* series: a list of one or more series (double vectors); labels: their
 * names in the core's messages; m: the largest dimension (double); kind:
 * "eps", "sd", "pairs" or "range"; given: its values (double);
 * permutations and seed (double), as given; trim: whether the missing
 * values at the ends are dropped.  A list with, for each series, a list
 * of eps, c1, k, cm, w, p, raw, se, perm (NULL without permutations),
 * shortseries, note (NULL unless a short series), and lead, trail (the
 * values dropped at each end), n (those kept) and points (N, on which
 * every dimension is measured); an R error with the core's message when
 * refused.  The messages name R's NA as R does. */
extern "C" SEXP C_bds(SEXP series, SEXP labels, SEXP m, SEXP kind, SEXP given, SEXP permutations, SEXP seed,
                      SEXP trim)
{
    bool lists = TYPEOF(series) == VECSXP && XLENGTH(series) > 0 && TYPEOF(labels) == STRSXP &&
                 XLENGTH(labels) == XLENGTH(series);
    for (R_xlen_t i = 0; lists && i < XLENGTH(series); i++)
        lists = TYPEOF(VECTOR_ELT(series, i)) == REALSXP;
    if (!lists || TYPEOF(given) != REALSXP || TYPEOF(kind) != STRSXP || Rf_length(kind) != 1 ||
        TYPEOF(m) != REALSXP || TYPEOF(permutations) != REALSXP || TYPEOF(seed) != REALSXP ||
        TYPEOF(trim) != LGLSXP || Rf_length(m) != 1 || Rf_length(permutations) != 1 || Rf_length(seed) != 1 ||
        Rf_length(trim) != 1 || XLENGTH(given) > INT_MAX)
        Rf_error("C_bds: series must be a list of doubles with as many labels, m, given, permutations and seed "
                 "doubles, kind one string, trim one logical");
    callargs a{series, labels, REAL(m)[0], -1, REAL(given), static_cast<int>(XLENGTH(given)),
               REAL(permutations)[0], REAL(seed)[0], LOGICAL(trim)[0] == TRUE};
    plaintext why;
    bool named = false;
    try {
        radiuskind k = DEFAULTKIND;
        named = kindnamed(CHAR(STRING_ELT(kind, 0)), &k);
        a.kind = static_cast<int>(k);
        if (!named)
            why.set("C_bds: kind must be " + kindchoices(""));
    } catch (const std::bad_alloc &) {
        why.set("not enough memory");
    }
    if (!named)
        Rf_error("%s", why.text);
    if (!checked(a, &why))
        Rf_error("%s", why.text);

    R_xlen_t count = XLENGTH(series);
    SEXP results = PROTECT(Rf_allocVector(VECSXP, count));
    for (R_xlen_t i = 0; i < count; i++)
        SET_VECTOR_ELT(results, i, alloc(a));
    askstate asked;
    bdsoutcome outcome = run(a, results, &why, &asked);
    SEXP error = PROTECT(asked.error);
    R_ReleaseObject(error);
    if (outcome == bdsoutcome::stopped) {
        if (error != R_NilValue)
            Rf_eval(PROTECT(Rf_lang2(Rf_install("stop"), error)), R_BaseEnv); /* signalled as R raised it */
        UNPROTECT(2);
        Rf_onintrNoResume(); /* the interrupt R would have raised: an interrupt condition, not an error */
        Rf_error("interrupted"); /* only where interrupts are held back: never a partial result */
    }
    UNPROTECT(1);
    if (outcome == bdsoutcome::refused)
        Rf_error("%s", why.text);
    plaintext note;
    try {
        note.set(shortseriesnote(NAMES));
    } catch (const std::bad_alloc &) {
    }
    for (R_xlen_t i = 0; i < count; i++) {
        SEXP res = VECTOR_ELT(results, i);
        if (LOGICAL(VECTOR_ELT(res, 9))[0])
            SET_VECTOR_ELT(res, 10, Rf_mkString(note.text));
    }
    UNPROTECT(1);
    return results;
}

/* given: for eps, eps_sd, eps_pairs and eps_range whether it was given
 * (logical); the kind of the one given ("sd" for none), or an R error with
 * the core's message. */
extern "C" SEXP C_radiuskind(SEXP given)
{
    if (TYPEOF(given) != LGLSXP || Rf_length(given) != 4)
        Rf_error("C_radiuskind: given must be 4 logicals");
    bool chosen[4];
    for (int i = 0; i < 4; i++)
        chosen[i] = LOGICAL(given)[i] == TRUE;
    plaintext why;
    radiuskind kind = DEFAULTKIND;
    bool fine = false;
    try {
        std::string error;
        fine = radiuschoice(chosen, NAMES, &kind, &error);
        why.set(error);
    } catch (const std::bad_alloc &) {
        why.set("not enough memory");
    }
    if (!fine)
        Rf_error("%s", why.text);
    return Rf_mkString(KINDNAMES[static_cast<int>(kind)]);
}

/* The core's limits, defaults and names, the kernel sets (the one in
 * use, those the processor runs, the note on VELMORA_KERNELS) and the
 * printed table's layout (its columns' headings, least widths and
 * formats, the gap between them, the given value's heading by kind), as
 * a named list. */
extern "C" SEXP C_facts()
{
    struct fact {
        const char *name;
        double value;
    } const facts[] = {{"mindim", MINDIMENSION},      {"maxdim", MAXDIM},
                       {"maxvalues", static_cast<double>(MAXVALUES)}, {"maxpermutations", MAXPERMUTATIONS},
                       {"maxseed", MAXSEED},          {"maxcalls", MAXCALLS},
                       {"shortpoints", SHORTPOINTS},  {"bytesperpoint", BYTESPERPOINT},
                       {"defaultmaxdim", DEFAULTMAXDIM}, {"defaultsd", DEFAULTSD},
                       {"defaultseed", DEFAULTSEED}};
    const int F = sizeof facts / sizeof facts[0];
    plaintext inuse, runs, note;
    try {
        kernelfacts k = kernelsets();
        inuse.set(k.inuse);
        runs.set(k.runs);
        note.set(k.note);
    } catch (const std::bad_alloc &) {
    }
    SEXP out = PROTECT(Rf_allocVector(VECSXP, F + 11));
    Rf_setAttrib(out, R_NamesSymbol, Rf_allocVector(STRSXP, F + 11));
    element(out, F + 3, "kernels", Rf_mkString(inuse.text));
    element(out, F + 4, "kernelsets", Rf_mkString(runs.text));
    element(out, F + 5, "kernelsnote", Rf_mkString(note.text));
    for (int i = 0; i < F; i++)
        element(out, i, facts[i].name, Rf_ScalarReal(facts[i].value));
    element(out, F, "defaultkind", Rf_mkString(KINDNAMES[static_cast<int>(DEFAULTKIND)]));
    SEXP kinds = element(out, F + 1, "kinds", Rf_allocVector(STRSXP, 4));
    SEXP radius = element(out, F + 2, "radiusnames", Rf_allocVector(STRSXP, 4));
    for (int i = 0; i < 4; i++) {
        SET_STRING_ELT(kinds, i, Rf_mkChar(KINDNAMES[i]));
        SET_STRING_ELT(radius, i, Rf_mkChar(PACKAGERADIUS[i]));
    }
    SEXP headings = element(out, F + 6, "tableheadings", Rf_allocVector(STRSXP, TABLECELLS));
    SEXP widths = element(out, F + 7, "tablewidths", Rf_allocVector(INTSXP, TABLECELLS));
    SEXP formats = element(out, F + 8, "tableformats", Rf_allocVector(STRSXP, TABLECELLS));
    for (int c = 0; c < TABLECELLS; c++) {
        SET_STRING_ELT(headings, c, Rf_mkChar(TABLECOLUMNS[c].heading));
        INTEGER(widths)[c] = TABLECOLUMNS[c].width;
        SET_STRING_ELT(formats, c, Rf_mkChar(TABLECOLUMNS[c].format));
    }
    element(out, F + 9, "tablegap", Rf_mkString(TABLEGAP));
    SEXP given = element(out, F + 10, "givenheadings", Rf_allocVector(STRSXP, 4));
    for (int i = 0; i < 4; i++)
        SET_STRING_ELT(given, i, Rf_mkChar(GIVENHEADINGS[i]));
    Rf_setAttrib(given, R_NamesSymbol, kinds);
    UNPROTECT(1);
    return out;
}

/* through void (*)(), which converts to and from every function type */
template <typename F> DL_FUNC routine(F *f)
{
    return reinterpret_cast<DL_FUNC>(reinterpret_cast<void (*)()>(f));
}

static const R_CallMethodDef calls[] = {
    {"C_bds", routine(&C_bds), 8},
    {"C_radiuskind", routine(&C_radiuskind), 1},
    {"C_facts", routine(&C_facts), 0},
    {nullptr, nullptr, 0},
};

extern "C" void R_init_velmora(DllInfo *dll)
{
    R_registerRoutines(dll, nullptr, calls, nullptr, nullptr);
    R_useDynamicSymbols(dll, FALSE);
    R_forceSymbols(dll, TRUE);
}
