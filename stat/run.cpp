/* The plan of a run and the run, on a workspace of its own or on one
 * that the caller keeps (runon.h). */
#include "run.h"

#include <functional>
#include <utility>

#include "../corr/fkc.h"
#include "bds.h"
#include "permute.h"
#include "rules.h"
#include "runon.h"

// Turns a request on a series into a plan of trimmed bounds, dimension and radii, then runs the
// plan's tests and, when asked, its permutations. bdsreportrun plans into the plan part of a
// bdsreport, builds a workspace from runsettings and hands both to reporton, which also serves
// callers that keep a workspace. Plan and report are built in a local and moved to *out last, so a
// refusal or a stop leaves *out as it was.
bool bdsplan(const double *x, std::int64_t n, const bdsrequest &rq, const argnames &names, runplan *out,
             std::string *error)
{
    if (!checkrequest(rq, names, error))
        return false;
    int M = static_cast<int>(rq.maxdim);
    std::int64_t lead = 0, trail = 0;
    if (rq.trim)
        missingends(x, n, &lead, &trail);
    // From here x and n cover only what lies between the missing ends, and firstindex moves by
    // lead so that messages still count from the caller's first value.
    x += lead;
    n -= lead + trail;
    argnames shifted = names;
    shifted.firstindex += static_cast<int>(lead);
    if (!servedseries(x, n, M, shifted, error))
        return false;
    // N is the number of M-long windows: 120 values at M = 5 give 116 points.
    int count = static_cast<int>(n), N = count - M + 1;
    std::vector<double> eps;
    if (!radii(rq.kind, rq.given, x, count, N, names.radius[static_cast<int>(rq.kind)], &eps, error,
               rq.stop))
        return false;
    runplan r;
    r.lead = lead;
    r.trail = trail;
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

bdsoutcome planoutcome(const double *x, std::int64_t n, const bdsrequest &rq, const argnames &names, runplan *out,
                       std::string *error)
{
    if (bdsplan(x, n, rq, names, out, error))
        return bdsoutcome::done;
    // bdsplan returns false for a refusal and for a stop alike; the flag tells them apart.
    return rq.stop && rq.stop->load() ? bdsoutcome::stopped : bdsoutcome::refused;
}

fkcsettings runsettings(int threads, const std::atomic<int> *stop)
{
    fkcsettings set = capped(threads, stop);
    set.keepthreads = 1; /* every test of the run on the same threads */
    return set;
}

bdsoutcome bdsreportrun(const double *x, std::int64_t n, const bdsrequest &rq, const argnames &names, bdsreport *out,
                        std::string *error)
{
    bdsreport r;
    if (bdsoutcome planned = planoutcome(x, n, rq, names, &r, error); planned != bdsoutcome::done)
        return planned;
    ownedwork work(runsettings(rq.threads, rq.stop));
    return reporton(work, rq, x, std::move(r), out);
}

bdsoutcome reporton(workspace *w, const bdsrequest &rq, const double *given, bdsreport r, bdsreport *out)
{
    // The plan keeps an offset, not a pointer, so given must be the same untrimmed array that was
    // planned.
    const double *x = given + r.lead;
    int count = static_cast<int>(r.n), M = r.M;
    bdsout v;
    std::int64_t done = 0;
    for (double e : r.eps) {
        if (!bdsrun(w, x, count, M, e, &v))
            return bdsoutcome::stopped;
        keep(v, &r);
        if (rq.progress)
            rq.progress(++done);
    }
    if (r.permutations > 0) {
        std::function<void(std::int64_t)> step;
        // done stays at the number of radii from here on: with 2 radii, calls = 5 is reported as
        // 7.
        if (rq.progress)
            step = [&](std::int64_t calls) { rq.progress(done + calls); };
        // The job borrows pointers into r, whose stat rows keep has filled by now, so r must not
        // move until permpvalues returns.
        permjob job{x, count, M, r.eps.data(), static_cast<int>(r.eps.size()), r.stat.data(), r.permutations,
                    r.seed, rq.threads, rq.stop, step, w};
        if (!permpvalues(job, &r.perm))
            return bdsoutcome::stopped;
    }
    *out = std::move(r);
    return bdsoutcome::done;
}
