/* One BDS run as every front end offers it (the program, the Python and
 * the R packages): every limit and its message, the radius rules, the
 * statistic, the p-values and the permutation p-values, written once.
 * A front end reads its arguments in its own conventions (types, shapes,
 * the names it gives them) and hands the numbers over as they were given;
 * what it shows comes back in one report. */
#ifndef VELMORA_FRONTEND_H
#define VELMORA_FRONTEND_H

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "radius.h"

/* How a front end spells what it is given, for its messages. */
struct argnames {
    const char *series;   /* "x" */
    int firstindex;       /* the index of the series' first value: 0 or 1 */
    const char *maxdim;   /* "-m", "max_dim", "m" */
    const char *radius[4]; /* by radiuskind: eps, sd, pairs, range */
    const char *permutations, *seed;
    const char *permexample; /* how a user asks for 999 permutations: "-p 999" */
};

/* The limits every front end keeps. */
constexpr int MINDIMENSION = 2;            /* M from 2 to MAXDIM (16) */
constexpr double MAXPERMUTATIONS = 1e7;
constexpr double MAXSEED = 2147483647;     /* what every front end can pass */
constexpr double MAXCALLS = 1e9;           /* radii x (1 + permutations) */
constexpr int SHORTPOINTS = 500;           /* below it, asymptotic p-values over-reject */

/* What a front end asks for.  Numbers as given, whole or not. */
struct bdsrequest {
    double maxdim = 5;
    radiuskind kind = radiuskind::sd;
    std::vector<double> given{1.5}; /* one test per value, of the kind above */
    double permutations = 0;
    double seed = 1;
    int threads = 0;                      /* at most this many (0: every processor) */
    const std::atomic<int> *stop = nullptr; /* when set, the run gives up */
    /* after each test call (the series' own at each radius, then each
     * reordering's), from any thread, with the number done */
    std::function<void(std::int64_t)> progress;
};

/* What every front end shows.  Per radius e: given[e], eps[e], c1[e],
 * k[e]; per radius and dimension m = 2 ... M at [e * (M - 1) + m - 2]: cm,
 * stat, pvalue, rawstat (C(m) - C(1)^m), stderror (stat = rawstat /
 * stderror exactly) and, with permutations, perm. */
struct bdsreport {
    std::int64_t n = 0;
    int M = 0, N = 0;
    radiuskind kind = radiuskind::sd;
    std::vector<double> given, eps, c1, k;
    std::vector<double> cm, stat, pvalue, rawstat, stderror, perm;
    std::int64_t permutations = 0;
    std::uint64_t seed = 1;
    bool shortseries = false; /* fewer than SHORTPOINTS points, no permutations */
};

/* The line a front end adds to its printed result when shortseries. */
std::string shortseriesnote(const argnames &names);

/* The test calls a request makes (radii x (1 + permutations)), for a
 * progress line's total; 0 when the request is refused. */
std::int64_t requestcalls(const bdsrequest &rq);

/* The request's own limits, before any series is read (M, the radius
 * values' own rules, permutations, seed, calls);
 * false with a one-line message. */
bool checkrequest(const bdsrequest &rq, const argnames &names, std::string *error);

/* Every check of a run and its radii, without the run: the report's n, M,
 * N, kind, given, eps, permutations, seed and shortseries, for a caller
 * that counts elsewhere (the cluster front end).  false with a one-line
 * message, *out untouched; false with *error empty when the request's stop
 * flag was set while a radius was chosen.  Memory that cannot be had, here
 * as in the run, is std::bad_alloc. */
bool bdsplan(const double *x, std::int64_t n, const bdsrequest &rq, const argnames &names, bdsreport *out,
             std::string *error);

enum class bdsoutcome { done, refused, stopped };

/* The run on x[0 ... n - 1]: refused with a one-line message in *error
 * (and *out untouched) when the request or the series breaks a rule;
 * stopped when the request's flag was set. */
bdsoutcome bdsreportrun(const double *x, std::int64_t n, const bdsrequest &rq, const argnames &names, bdsreport *out,
                        std::string *error);

#endif
