/* One BDS run as every front end offers it (the program, the Python and
 * the R packages, the cluster path): the limits, defaults and spellings
 * the front ends share, the rules of a request and their messages, the
 * statistic, the p-values and the permutation p-values, and the parts of
 * a run that a cluster spreads over its workers.  A front end reads its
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
#include <utility>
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
};

/* The limits every front end keeps. */
constexpr int MINDIMENSION = 2;               /* M from 2 to MAXDIM */
constexpr std::int64_t MAXVALUES = 2147483647; /* values of a series */
constexpr double MAXPERMUTATIONS = 1e7;
constexpr double MAXSEED = 2147483647;        /* what every front end can pass */
constexpr double MAXCALLS = 1e9;              /* radii x (1 + permutations) */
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

/* Every check of a run on x[0 ... n - 1] and its radii, without the run.
 * false with a one-line message, *out untouched; false with *error empty
 * when the request's stop flag was set while a radius was chosen.  Memory
 * that cannot be had, here as in the run, is std::bad_alloc. */
bool bdsplan(const double *x, std::int64_t n, const bdsrequest &rq, const argnames &names, runplan *out,
             std::string *error);

enum class bdsoutcome { done, refused, stopped };

/* bdsplan as an outcome: done, refused, or stopped when the request's
 * stop flag was set. */
bdsoutcome planoutcome(const double *x, std::int64_t n, const bdsrequest &rq, const argnames &names, runplan *out,
                       std::string *error);

/* The run on x[0 ... n - 1]: refused with a one-line message in *error
 * (and *out untouched) when the request or the series breaks a rule;
 * stopped when the request's flag was set. */
bdsoutcome bdsreportrun(const double *x, std::int64_t n, const bdsrequest &rq, const argnames &names, bdsreport *out,
                        std::string *error);

/* One series of a panel: its values and its name in messages (the
 * series argument of argnames: "x['GDP']", "column 3"). */
struct panelseries {
    const double *x;
    std::int64_t n;
    std::string name;
};

/* bdsreportrun of every series of a panel under one request, into
 * out[0 ... size - 1], each report bit for bit that of the series run
 * alone.  The series are spread over the request's threads: as many
 * series at once as there are threads, each on its share of them (one,
 * when there are as many series as threads), so that many short series
 * keep every processor busy.  rq.progress counts the panel's test calls.
 * Refused when a series is: *error is the message of the first refused
 * series in the panel's order and *which its index (series after it may
 * not have run); stopped when the request's flag was set. */
bdsoutcome panelrun(const std::vector<panelseries> &panel, const bdsrequest &rq, const argnames &names,
                    std::vector<bdsreport> *out, std::string *error, std::size_t *which);

/* nomemory for a run of a panel: the arrays of the series run at once. */
std::string nomemory(const std::vector<panelseries> &panel, const bdsrequest &rq, const char *fewer);

/* How often watchedrun and watchedplan ask, in milliseconds. */
constexpr int WATCHMS = 20;

/* bdsreportrun, with interrupted(context) asked from the calling thread
 * (the one the host's interrupts reach) every WATCHMS while the run goes
 * on in a thread of its own; when it answers true, the run's stop flag is
 * set and the call returns bdsoutcome::stopped as soon as the run has
 * ended (its threads joined, its arrays released).  rq.stop is replaced.
 * A small run (values times test calls under 1e5, a few milliseconds)
 * runs on the calling thread, unwatched.  A failure of the run
 * (std::bad_alloc) is thrown on the calling thread. */
bdsoutcome watchedrun(const double *x, std::int64_t n, bdsrequest rq, const argnames &names, bdsreport *out,
                      std::string *error, bool (*interrupted)(void *), void *context);

/* panelrun, watched as watchedrun watches a run. */
bdsoutcome watchedpanel(const std::vector<panelseries> &panel, bdsrequest rq, const argnames &names,
                        std::vector<bdsreport> *out, std::string *error, std::size_t *which,
                        bool (*interrupted)(void *), void *context);

/* bdsplan, watched as watchedrun watches a run (the radius choice by share
 * of pairs can take seconds): done, refused with a one-line message, or
 * stopped when interrupted(context) answered true.  A series of fewer than
 * 1e5 values is planned on the calling thread, unwatched. */
bdsoutcome watchedplan(const double *x, std::int64_t n, bdsrequest rq, const argnames &names, runplan *out,
                       std::string *error, bool (*interrupted)(void *), void *context);

/* The threads a run may use at most: every processor this process may run
 * on, capped by the environment's VELMORA_THREADS. */
int runthreads();

/* The parts of a run that a cluster spreads over its workers, each
 * checked as a run checks its request and series (false with a one-line
 * message naming the arguments as names does, nothing written).  The
 * parts' counts are integers: added up in any order they are the whole
 * run's, and the report from them is the run's, bit for bit. */

/* [0, N) cut into at most `parts` ranges [r0, r1) of rows that hold about
 * the same number of pairs (row i holds the N - 1 - i pairs (i, j), j > i);
 * none empty. */
std::vector<std::pair<int, int>> rowranges(int N, std::int64_t parts);

/* t[0 ... M - 1]: the close pairs (i, j), r0 <= i < r1, i < j < N, of each
 * dimension 1 ... M of x[0 ... n - 1] at radius eps, N = n - M + 1, on at
 * most `threads` threads (0: runthreads()). */
bool rangecounts(const double *x, std::int64_t n, double maxdim, double eps, std::int64_t r0, std::int64_t r1,
                 int threads, const argnames &names, std::vector<std::int64_t> *t, std::string *error);

/* The sums of the run at radius eps (N, S1, S2 as double and exactly); t
 * is left zero. */
bool seriessums(const double *x, std::int64_t n, double maxdim, double eps, const argnames &names, fkccounts *out,
                std::string *error);

/* The report of a plan from the counts of each of its radii added up over
 * the whole triangle (counts[e]: the sums and t[1 ... M]), and, when hits
 * is not null, the reorderings' counts added up over all
 * plan.permutations reorderings (at reportat(e, m, M)).  false when the
 * counts do not fit the plan. */
bool countsreport(const runplan &plan, const std::vector<fkccounts> &counts, const std::vector<std::int64_t> *hits,
                  bdsreport *out, std::string *error);

/* #{b : |W_b| >= |W|} at reportat(e, m, M), over the reorderings first ...
 * first + count - 1 of the run on x[0 ... n - 1] at the radii eps with
 * this seed (those of bdsreportrun), w the series' own statistic (a
 * report's stat), on at most `threads` threads. */
bool reorderingcounts(const double *x, std::int64_t n, double maxdim, const std::vector<double> &eps,
                      const std::vector<double> &w, double seed, std::int64_t first, std::int64_t count, int threads,
                      const argnames &names, std::vector<std::int64_t> *hits, std::string *error);

#endif
