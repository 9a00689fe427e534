/* What every front end of a BDS run shares (the program, the Python and
 * the R packages, the page, the cluster path): the limits, defaults and
 * spellings, the request and the report, the rules of a request and
 * their messages.  The plan and the run are in run.h, the parts that a
 * cluster spreads over its workers in cluster.h.  A front end reads its
 * arguments in its own conventions (types, shapes, the names it gives
 * them) and hands the numbers over as they were given; what it shows
 * comes back in one report.  What a language must also write in its own
 * signatures (defaults, argument names) its tests hold to the values
 * here. */
#ifndef VELMORA_FRONTEND_H
#define VELMORA_FRONTEND_H

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "../corr/counts.h"
#include "radius.h"

/* How a front end spells what it is given, for its messages. */
struct argnames {
    const char *series;   /* "x" */
    int firstindex;       /* the index of the series' first value: 0 or 1 */
    const char *maxdim;   /* "-m", "max_dim", "m" */
    const char *radius[4]; /* by radiuskind: eps, sd, pairs, range */
    const char *permutations, *seed;
    const char *permexample; /* how a user asks for 999 permutations: "-p 999" */
    /* how a user drops the missing values at the ends ("--trim-missing");
     * null where a front end offers no way */
    const char *trimexample = nullptr;
    /* the front end's own name for the NaN v in its messages, when it has
     * one (R's "NA"); null, or null returned: the core's ("NaN" in a
     * series, "nan" in a radius value) */
    const char *(*nanname)(double v) = nullptr;
};

/* The names of a front end's arguments, its radius arguments by
 * radiuskind from radius[0 ... 3]: by default the packages'. */
argnames frontnames(const char *series, int firstindex, const char *maxdim, const char *permutations,
                    const char *seed, const char *permexample, const char *trimexample,
                    const char *const *radius = nullptr);

/* The kind that `name` names (KINDNAMES), into *kind; false for another
 * name, *kind untouched. */
bool kindnamed(const std::string &name, radiuskind *kind);

/* The kinds' names for a message, each between `quote`s: "'eps', 'sd',
 * 'pairs' or 'range'". */
std::string kindchoices(const char *quote);

/* The limits every front end keeps. */
constexpr int MINDIMENSION = 2;               /* M from 2 to MAXDIM */
constexpr std::int64_t MAXVALUES = 2147483647; /* values of a series */
constexpr double MAXPERMUTATIONS = 1e7;
constexpr double MAXSEED = 2147483647;        /* what every front end can pass */
constexpr double MAXCALLS = 1e9;              /* radii x (1 + permutations) */
constexpr int MAXTHREADS = 4096;              /* threads a user may ask for */
constexpr int SHORTPOINTS = 500;              /* below it, asymptotic p-values over-reject */
/* The longest line of a series file, in bytes: a number takes a few
 * hundred at most, a row of a table far less than this. */
constexpr std::size_t MAXLINE = std::size_t(1) << 20;
/* What a run's work arrays take, about, per point of the series. */
constexpr int BYTESPERPOINT = 42;

/* The defaults of a request: M, the radius (DEFAULTSD standard
 * deviations), the seed. */
constexpr int DEFAULTMAXDIM = 5;
constexpr radiuskind DEFAULTKIND = radiuskind::sd;
constexpr double DEFAULTSD = 1.5;
constexpr int DEFAULTSEED = 1;

/* The packages' names of the radius arguments, by radiuskind. */
constexpr const char *PACKAGERADIUS[4] = {"eps", "eps_sd", "eps_pairs", "eps_range"};

/* What a front end asks for.  Numbers as given, whole or not. */
struct bdsrequest {
    double maxdim = DEFAULTMAXDIM;
    radiuskind kind = DEFAULTKIND;
    std::vector<double> given{DEFAULTSD}; /* one test per value, of the kind above */
    double permutations = 0;
    double seed = DEFAULTSEED;
    bool trim = false;                    /* drop the missing values at the ends (missingends) */
    int threads = 0;                      /* at most this many (0: every processor) */
    const std::atomic<int> *stop = nullptr; /* when set, the run gives up */
    /* after each test call (the series' own at each radius, then each
     * reordering's), from any thread, with the number done */
    std::function<void(std::int64_t)> progress;
};

/* The one radius kind of a run, from which of the four ways a user gave
 * (given[kind]); DEFAULTKIND when none.  false with the one message for
 * two or more, naming them as names.radius does. */
bool radiuschoice(const bool given[4], const argnames &names, radiuskind *kind, std::string *error);

/* What a run is, checked, before anything is counted: the series' n, M,
 * the N = n - M + 1 measured points, the radius kind, the values given
 * and the radii they make, permutations, seed, and whether the series is
 * short (fewer than SHORTPOINTS points and no permutations).  With the
 * request's trim, the series is the values x[lead ... lead + n - 1] left
 * when the missing values at its ends are dropped, and messages index the
 * values as the series given does. */
struct runplan {
    std::int64_t lead = 0, trail = 0;
    std::int64_t n = 0;
    int M = 0, N = 0;
    radiuskind kind = DEFAULTKIND;
    std::vector<double> given, eps;
    std::int64_t permutations = 0;
    std::uint64_t seed = DEFAULTSEED;
    bool shortseries = false;
};

/* Where radius e and dimension m = 2 ... M stand in a report's tables. */
constexpr std::size_t reportat(std::size_t e, int m, int M)
{
    return e * static_cast<std::size_t>(M - 1) + static_cast<std::size_t>(m - 2);
}

/* The printed table of a report, as every front end lays it out: a row
 * per radius and dimension, these columns in this order (the given value
 * only for a radius that is not given as eps, perm p only with
 * permutations), each right-aligned in at least `width` characters,
 * TABLEGAP between them; a radius' eps and given value on its first row
 * alone.  A column's cells are its values in printf's `format`; its
 * heading is the program's and R's (Python heads its columns with its
 * own names), the given value's by radiuskind from GIVENHEADINGS. */
struct tablecolumn {
    const char *heading;
    int width;
    const char *format;
};
enum tablecell { EPSCELL, GIVENCELL, MCELL, WCELL, PCELL, PERMCELL, TABLECELLS };
constexpr tablecolumn TABLECOLUMNS[TABLECELLS] = {{"eps", 12, "%.6g"}, {"", 6, "%.4g"},       {"m", 3, "%d"},
                                                  {"W", 10, "%.4f"},   {"p-value", 10, "%.4g"}, {"perm p", 10, "%.4g"}};
constexpr const char *GIVENHEADINGS[4] = {"", "eps/sd", "pairs", "eps/range"};
constexpr const char *TABLEGAP = "  ";

/* What every front end shows: the plan, and per radius e: c1[e], k[e];
 * per radius and dimension at reportat(e, m, M): cm, stat, pvalue,
 * rawstat (C(m) - C(1)^m), stderror (stat = rawstat / stderror exactly)
 * and, with permutations, perm. */
struct bdsreport : runplan {
    std::vector<double> c1, k;
    std::vector<double> cm, stat, pvalue, rawstat, stderror, perm;
};

/* Address space that each thread of a run takes beside its arrays, about:
 * its stack and the heap of its own that the C library gives it. */
constexpr double THREADBYTES = 68e6;

/* The one message for memory that a run of rq on n values could not have:
 * what it makes and how large, and, when it runs on more than one thread,
 * what each thread takes and `fewer`, how the front end asks for one
 * thread ("-t 1"; null when it has no way). */
std::string nomemory(std::int64_t n, const bdsrequest &rq, const char *fewer);

/* The kernel set that runs use, the sets this processor runs (", "
 * between), and a note when the environment's VELMORA_KERNELS names no set
 * that it runs (empty otherwise: front ends show it once, as a warning). */
struct kernelfacts {
    std::string inuse, runs, note;
};
kernelfacts kernelsets();

/* The missing values (NaN) at the ends of x[0 ... n - 1], which a
 * front end's trim drops: *lead before the first value that is not NaN,
 * *trail after the last (every value in *lead when all are NaN).  One
 * between two values is not at an end. */
void missingends(const double *x, std::int64_t n, std::int64_t *lead, std::int64_t *trail);

/* The line a front end adds to its printed result when shortseries. */
std::string shortseriesnote(const argnames &names);

/* The test calls a request makes (radii x (1 + permutations)), for a
 * progress line's total; 0 when the request is refused. */
std::int64_t requestcalls(const bdsrequest &rq);

/* The request's own limits, before any series is read (M, the radius
 * values' own rules, permutations, seed, calls);
 * false with a one-line message. */
bool checkrequest(const bdsrequest &rq, const argnames &names, std::string *error);

enum class bdsoutcome { done, refused, stopped };

/* One series of a panel: its values and its name in messages (the
 * series argument of argnames: "x['GDP']", "column 3"). */
struct panelseries {
    const double *x;
    std::int64_t n;
    std::string name;
};

/* nomemory for a run of a panel: the arrays of the series run at once. */
std::string nomemory(const std::vector<panelseries> &panel, const bdsrequest &rq, const char *fewer);

/* The threads a run may use at most: every processor this process may run
 * on, capped by the environment's VELMORA_THREADS. */
int runthreads();

#endif
