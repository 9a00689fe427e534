/* The run every front end makes, with its rules. */
#include "frontend.h"

#include <climits>
#include <cmath>

#include "../corr/fkc.h"
#include "bds.h"
#include "permute.h"
#include "shortest.h"

std::string shortseriesnote(const argnames &names)
{
    return "Fewer than " + std::to_string(SHORTPOINTS) +
           " points: asymptotic p-values reject too often at this size; permutation p-values (" +
           names.permexample + ") keep theirs.";
}

namespace {

bool whole(double v, double lo, double hi)
{
    return v == std::floor(v) && v >= lo && v <= hi;
}

bool refuse(std::string *error, const std::string &msg)
{
    *error = msg;
    return false;
}

/* A number as a message shows it: whole numbers in full, as a user types
 * them (10000000, not 1e+07); others in their shortest decimal. */
std::string shown(double v)
{
    if (v == std::floor(v) && std::fabs(v) < 1e15)
        return std::to_string(static_cast<long long>(v));
    return shortest(v);
}

std::string range(const char *name, double lo, double hi, double v)
{
    return std::string(name) + " must be a whole number from " + shown(lo) + " to " + shown(hi) + ", not " + shown(v);
}

/* The first value that is not finite, as the front end indexes it. */
bool finite(const double *x, std::int64_t n, const argnames &names, std::string *error)
{
    std::int64_t bad = 0, first = -1;
    for (std::int64_t i = 0; i < n; i++)
        if (!std::isfinite(x[i])) {
            bad++;
            if (first < 0)
                first = i;
        }
    if (!bad)
        return true;
    double v = x[first];
    const char *what = std::isnan(v) ? "NaN" : v > 0 ? "inf" : "-inf";
    return refuse(error, std::string(names.series) + "[" + std::to_string(first + names.firstindex) + "] is " + what +
                             "; the test needs finite values (" + std::to_string(bad) + " of " + std::to_string(n) +
                             " are not)");
}

/* The report's per-radius and per-dimension rows, from one test. */
void keep(const bdsout &v, bdsreport *out)
{
    out->c1.push_back(v.c[1]);
    out->k.push_back(v.k);
    for (int m = 2; m <= v.M; m++) {
        out->cm.push_back(v.c[m]);
        out->stat.push_back(v.w[m]);
        out->pvalue.push_back(pvalue(v.w[m]));
        out->rawstat.push_back(v.raw[m]);
        out->stderror.push_back(v.se[m]);
    }
}

} // namespace

std::int64_t requestcalls(const bdsrequest &rq)
{
    if (!whole(rq.permutations, 0, MAXPERMUTATIONS))
        return 0;
    return static_cast<std::int64_t>(rq.given.size()) * (1 + static_cast<std::int64_t>(rq.permutations));
}

bool checkrequest(const bdsrequest &rq, const argnames &names, std::string *error)
{
    if (!whole(rq.maxdim, MINDIMENSION, MAXDIM))
        return refuse(error, range(names.maxdim, MINDIMENSION, MAXDIM, rq.maxdim));
    if (!whole(rq.permutations, 0, MAXPERMUTATIONS))
        return refuse(error, range(names.permutations, 0, MAXPERMUTATIONS, rq.permutations));
    if (!whole(rq.seed, 0, MAXSEED))
        return refuse(error, range(names.seed, 0, MAXSEED, rq.seed));
    if (!radiusvalues(rq.kind, rq.given, names.radius[static_cast<int>(rq.kind)], error))
        return false;
    double calls = static_cast<double>(rq.given.size()) * (1 + rq.permutations);
    if (calls > MAXCALLS)
        return refuse(error, std::to_string(rq.given.size()) + " radii and " + names.permutations + " " +
                                 shown(rq.permutations) + " make " + shown(calls) + " test calls, more than the " +
                                 shown(MAXCALLS) + " one run serves");
    return true;
}

bool bdsplan(const double *x, std::int64_t n, const bdsrequest &rq, const argnames &names, bdsreport *out,
             std::string *error)
{
    if (!checkrequest(rq, names, error))
        return false;
    int M = static_cast<int>(rq.maxdim);
    if (n > INT_MAX)
        return refuse(error, std::string(names.series) + " has " + std::to_string(n) + " values; at most " +
                                 std::to_string(INT_MAX) + " are served");
    if (n < M + 2)
        return refuse(error, std::string(names.series) + " has " + std::to_string(n) + " values; " + names.maxdim +
                                 " = " + std::to_string(M) + " needs at least " + std::to_string(M + 2));
    if (!finite(x, n, names, error))
        return false;
    int count = static_cast<int>(n), N = count - M + 1;
    std::vector<double> eps;
    if (!radii(rq.kind, rq.given, x, count, N, names.radius[static_cast<int>(rq.kind)], &eps, error,
               rq.stop))
        return false;
    bdsreport r;
    r.n = n;
    r.M = M;
    r.N = N;
    r.kind = rq.kind;
    r.given = rq.given;
    r.eps = eps;
    r.permutations = static_cast<std::int64_t>(rq.permutations);
    r.seed = static_cast<std::uint64_t>(rq.seed);
    r.shortseries = N < SHORTPOINTS && r.permutations == 0;
    *out = std::move(r);
    return true;
}

bdsoutcome bdsreportrun(const double *x, std::int64_t n, const bdsrequest &rq, const argnames &names, bdsreport *out,
                        std::string *error)
{
    bdsreport r;
    if (!bdsplan(x, n, rq, names, &r, error))
        return rq.stop && rq.stop->load() ? bdsoutcome::stopped : bdsoutcome::refused;
    int count = static_cast<int>(n), M = r.M;
    fkcsettings set{};
    set.threads = rq.threads;
    set.stop = rq.stop;
    set.keepthreads = 1; /* every test of the run on the same threads */
    ownedwork work(set);
    bdsout v;
    std::int64_t done = 0;
    for (double e : r.eps) {
        if (!bdsrun(work.w, x, count, M, e, &v))
            return bdsoutcome::stopped;
        keep(v, &r);
        if (rq.progress)
            rq.progress(++done);
    }
    if (r.permutations > 0) {
        std::function<void(std::int64_t)> step;
        if (rq.progress)
            step = [&](std::int64_t calls) { rq.progress(done + calls); };
        permjob job{x, count, M, r.eps.data(), static_cast<int>(r.eps.size()), r.stat.data(), r.permutations,
                    r.seed, rq.threads, rq.stop, step, work.w};
        if (!permpvalues(job, &r.perm))
            return bdsoutcome::stopped;
    }
    *out = std::move(r);
    return bdsoutcome::done;
}
