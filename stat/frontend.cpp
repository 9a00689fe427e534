/* The run every front end makes, with its rules, and its parts for a
 * cluster. */
#include "frontend.h"

#include <algorithm>
#include <cmath>

#include "../corr/fkc.h"
#include "bds.h"
#include "permute.h"
#include "runon.h"
#include "shortest.h"

std::string shortseriesnote(const argnames &names)
{
    return "Fewer than " + std::to_string(SHORTPOINTS) +
           " points: asymptotic p-values reject too often at this size; permutation p-values (" +
           names.permexample + ") keep theirs.";
}

void missingends(const double *x, std::int64_t n, std::int64_t *lead, std::int64_t *trail)
{
    std::int64_t a = 0, b = n;
    while (a < n && std::isnan(x[a]))
        a++;
    while (b > a && std::isnan(x[b - 1]))
        b--;
    *lead = a;
    *trail = n - b;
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
std::string spelled(double v)
{
    if (v == std::floor(v) && std::fabs(v) < 1e15)
        return std::to_string(static_cast<long long>(v));
    return shortest(v);
}

std::string range(const char *name, double lo, double hi, double v)
{
    return std::string(name) + " must be a whole number from " + spelled(lo) + " to " + spelled(hi) + ", not " +
           spelled(v);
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
    std::string hint;
    if (names.trimexample && (std::isnan(x[0]) || std::isnan(x[n - 1])))
        hint = std::string("; ") + names.trimexample + " drops the missing values before the first value and after the last";
    return refuse(error, std::string(names.series) + "[" + std::to_string(first + names.firstindex) + "] is " + what +
                             "; the test needs finite values (" + std::to_string(bad) + " of " + std::to_string(n) +
                             " are not)" + hint);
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

/* M as a whole number of the limits, into *M. */
bool dimension(double maxdim, const argnames &names, int *M, std::string *error)
{
    if (!whole(maxdim, MINDIMENSION, MAXDIM))
        return refuse(error, range(names.maxdim, MINDIMENSION, MAXDIM, maxdim));
    *M = static_cast<int>(maxdim);
    return true;
}

/* A series of n values that a run at dimension M serves: at most
 * MAXVALUES, at least M + 2, every one finite. */
bool servedseries(const double *x, std::int64_t n, int M, const argnames &names, std::string *error)
{
    if (n > MAXVALUES)
        return refuse(error, std::string(names.series) + " has " + std::to_string(n) + " values; at most " +
                                 std::to_string(MAXVALUES) + " are served");
    if (n < M + 2)
        return refuse(error, std::string(names.series) + " has " + std::to_string(n) + " values; " + names.maxdim +
                                 " = " + std::to_string(M) + " needs at least " + std::to_string(M + 2));
    return finite(x, n, names, error);
}

/* What every part of a run checks: M, the series, its radii as radii in
 * the series' units, and the threads. */
bool checkpart(const double *x, std::int64_t n, double maxdim, const std::vector<double> &eps, int threads,
               const argnames &names, int *M, std::string *error)
{
    if (!dimension(maxdim, names, M, error) || !servedseries(x, n, *M, names, error) ||
        !radiusvalues(radiuskind::eps, eps, names.radius[static_cast<int>(radiuskind::eps)], error))
        return false;
    if (threads < 0)
        return refuse(error, "threads must be 0 or more, not " + std::to_string(threads));
    return true;
}

fkcsettings capped(int threads, const std::atomic<int> *stop)
{
    fkcsettings set{};
    set.threads = threads;
    set.stop = stop;
    return set;
}

/* The counts of one radius fit the plan: the plan's points and dimension,
 * and t[1] = (S1 - N) / 2, each pair of the triangle counted once. */
bool fits(const runplan &plan, const fkccounts &c, std::size_t e, std::string *error)
{
    std::string which = "the counts of radius " + std::to_string(e + 1);
    if (c.N != plan.N || c.maxm != plan.M)
        return refuse(error, which + " are of " + std::to_string(c.N) + " points and dimension " +
                                 std::to_string(c.maxm) + ", not the run's " + std::to_string(plan.N) + " and " +
                                 std::to_string(plan.M));
    if (c.s1 < c.N || (c.s1 - c.N) % 2 != 0 || c.t[1] != (c.s1 - c.N) / 2)
        return refuse(error, which + " do not cover the triangle once: t(1) = " + std::to_string(c.t[1]) +
                                 ", S1 = " + std::to_string(c.s1) + ", N = " + std::to_string(c.N));
    return true;
}

} // namespace

kernelfacts kernelsets()
{
    fkckernels k = kernelsinuse();
    return {k.inuse, k.runs, k.note};
}

static std::string megabytes(double bytes)
{
    return std::to_string(static_cast<long long>(std::ceil(bytes / 1e6))) + " MB";
}

/* The threads a run of rq uses, at most. */
static int threadsof(const bdsrequest &rq)
{
    fkcsettings set = capped(rq.threads, nullptr);
    return fkcthreads(&set);
}

/* The memory message's words on threads: what each of `threads` takes,
 * beside the arrays of a series of `arrays` bytes, and how to ask for
 * one; empty on one thread. */
static std::string threadneeds(int threads, double arrays, const bdsrequest &rq, const char *fewer)
{
    if (threads <= 1)
        return "";
    std::string m = ", and each of its " + std::to_string(threads) + " threads about " + megabytes(THREADBYTES) +
                    " of address space";
    if (rq.permutations > 0)
        m += " and " + megabytes(arrays) + " of arrays for its reorderings";
    if (fewer)
        m += "; one thread needs far less (" + std::string(fewer) + ")";
    return m;
}

std::string nomemory(std::int64_t n, const bdsrequest &rq, const char *fewer)
{
    double arrays = static_cast<double>(n) * BYTESPERPOINT;
    return "not enough memory for the test of " + std::to_string(n) + " values: its arrays take about " +
           megabytes(arrays) + threadneeds(threadsof(rq), arrays, rq, fewer);
}

std::string nomemory(const std::vector<panelseries> &panel, const bdsrequest &rq, const char *fewer)
{
    if (panel.size() <= 1)
        return nomemory(panel.empty() ? 0 : panel[0].n, rq, fewer);
    std::vector<std::int64_t> n;
    for (const panelseries &s : panel)
        n.push_back(s.n);
    std::sort(n.begin(), n.end(), std::greater<>());
    int threads = threadsof(rq);
    std::size_t atonce = std::min(n.size(), static_cast<std::size_t>(threads));
    double largest = static_cast<double>(n[0]) * BYTESPERPOINT, together = 0;
    for (std::size_t i = 0; i < atonce; i++)
        together += static_cast<double>(n[i]) * BYTESPERPOINT;
    std::string m = "not enough memory for the tests of " + std::to_string(n.size()) + " series of up to " +
                    std::to_string(n[0]) + " values: ";
    m += atonce > 1 ? "the arrays of the " + std::to_string(atonce) + " run at once take about " + megabytes(together)
                    : "the arrays of each take up to about " + megabytes(largest);
    return m + threadneeds(threads, largest, rq, fewer);
}

std::int64_t requestcalls(const bdsrequest &rq)
{
    if (!whole(rq.permutations, 0, MAXPERMUTATIONS))
        return 0;
    return static_cast<std::int64_t>(rq.given.size()) * (1 + static_cast<std::int64_t>(rq.permutations));
}

bool checkrequest(const bdsrequest &rq, const argnames &names, std::string *error)
{
    int M;
    if (!dimension(rq.maxdim, names, &M, error))
        return false;
    if (!whole(rq.permutations, 0, MAXPERMUTATIONS))
        return refuse(error, range(names.permutations, 0, MAXPERMUTATIONS, rq.permutations));
    if (!whole(rq.seed, 0, MAXSEED))
        return refuse(error, range(names.seed, 0, MAXSEED, rq.seed));
    if (!radiusvalues(rq.kind, rq.given, names.radius[static_cast<int>(rq.kind)], error))
        return false;
    double calls = static_cast<double>(rq.given.size()) * (1 + rq.permutations);
    if (calls > MAXCALLS)
        return refuse(error, std::to_string(rq.given.size()) + " radii and " + names.permutations + " " +
                                 spelled(rq.permutations) + " make " + spelled(calls) + " test calls, more than the " +
                                 spelled(MAXCALLS) + " one run serves");
    return true;
}

bool radiuschoice(const bool given[4], const argnames &names, radiuskind *kind, std::string *error)
{
    std::string chosen;
    int count = 0, last = static_cast<int>(DEFAULTKIND);
    for (int k = 0; k < 4; k++)
        if (given[k]) {
            chosen += std::string(count++ ? " and " : "") + names.radius[k];
            last = k;
        }
    if (count > 1)
        return refuse(error, std::string("give one of ") + names.radius[0] + ", " + names.radius[1] + ", " +
                                 names.radius[2] + " and " + names.radius[3] + ", not " + chosen);
    *kind = static_cast<radiuskind>(last);
    return true;
}

bool bdsplan(const double *x, std::int64_t n, const bdsrequest &rq, const argnames &names, runplan *out,
             std::string *error)
{
    if (!checkrequest(rq, names, error))
        return false;
    int M = static_cast<int>(rq.maxdim);
    std::int64_t lead = 0, trail = 0;
    if (rq.trim)
        missingends(x, n, &lead, &trail);
    x += lead;
    n -= lead + trail;
    argnames shifted = names;
    shifted.firstindex += static_cast<int>(lead);
    if (!servedseries(x, n, M, shifted, error))
        return false;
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
        if (rq.progress)
            step = [&](std::int64_t calls) { rq.progress(done + calls); };
        permjob job{x, count, M, r.eps.data(), static_cast<int>(r.eps.size()), r.stat.data(), r.permutations,
                    r.seed, rq.threads, rq.stop, step, w};
        if (!permpvalues(job, &r.perm))
            return bdsoutcome::stopped;
    }
    *out = std::move(r);
    return bdsoutcome::done;
}

int runthreads()
{
    return fkcthreads(nullptr);
}

std::vector<std::pair<int, int>> rowranges(int N, std::int64_t parts)
{
    std::vector<std::pair<int, int>> out;
    if (N < 1 || parts < 1)
        return out;
    std::int64_t tasks = std::min<std::int64_t>(parts, N), total = static_cast<std::int64_t>(N) * (N - 1) / 2;
    /* the pairs of rows 0 ... r - 1 */
    auto before = [N](std::int64_t r) { return r * (N - 1) - r * (r - 1) / 2; };
    std::int64_t from = 0;
    for (std::int64_t q = 1; q <= tasks; q++) {
        /* q total / tasks, without the product's overflow */
        std::int64_t want = q * (total / tasks) + q * (total % tasks) / tasks, lo = q < tasks ? from : N, hi = N;
        while (lo < hi) { /* the first row r with before(r) >= want */
            std::int64_t mid = lo + (hi - lo) / 2;
            if (before(mid) < want)
                lo = mid + 1;
            else
                hi = mid;
        }
        if (lo > from)
            out.emplace_back(static_cast<int>(from), static_cast<int>(lo));
        from = lo;
    }
    return out;
}

bool rangecounts(const double *x, std::int64_t n, double maxdim, double eps, std::int64_t r0, std::int64_t r1,
                 int threads, const argnames &names, std::vector<std::int64_t> *t, std::string *error)
{
    int M;
    if (!checkpart(x, n, maxdim, {eps}, threads, names, &M, error))
        return false;
    int N = static_cast<int>(n) - M + 1;
    if (r0 < 0 || r0 > r1 || r1 > N)
        return refuse(error, "the rows must satisfy 0 <= r0 <= r1 <= N = " + std::to_string(N) + ", not r0 = " +
                                 std::to_string(r0) + ", r1 = " + std::to_string(r1));
    std::int64_t counts[MAXDIM + 1] = {};
    ownedwork work(capped(threads, nullptr));
    fkcrows(work.w, x, static_cast<int>(n), M, M - 1, eps, static_cast<int>(r0), static_cast<int>(r1), counts);
    t->assign(counts + 1, counts + M + 1);
    return true;
}

bool seriessums(const double *x, std::int64_t n, double maxdim, double eps, const argnames &names, fkccounts *out,
                std::string *error)
{
    int M;
    if (!checkpart(x, n, maxdim, {eps}, 0, names, &M, error))
        return false;
    fkccounts c{};
    ownedwork work(capped(1, nullptr));
    fkccount(work.w, x, static_cast<int>(n), 1, M - 1, eps, &c);
    fkccounts sums{};
    sums.N = c.N;
    sums.s1 = c.s1;
    sums.s2 = c.s2;
    sums.s2lo = c.s2lo;
    sums.s2hi = c.s2hi;
    *out = sums;
    return true;
}

bool countsreport(const runplan &plan, const std::vector<fkccounts> &counts, const std::vector<std::int64_t> *hits,
                  bdsreport *out, std::string *error)
{
    std::size_t R = plan.eps.size(), cells = R * static_cast<std::size_t>(plan.M - 1);
    if (counts.size() != R)
        return refuse(error, std::to_string(counts.size()) + " radii of counts for a run of " + std::to_string(R));
    for (std::size_t e = 0; e < R; e++)
        if (!fits(plan, counts[e], e, error))
            return false;
    if (hits && (plan.permutations < 1 || hits->size() != cells))
        return refuse(error, std::to_string(hits->size()) + " reordering counts for a run of " +
                                 std::to_string(plan.permutations) + " reorderings and " + std::to_string(cells) +
                                 " statistics");
    for (std::size_t c = 0; hits && c < cells; c++)
        if ((*hits)[c] < 0 || (*hits)[c] > plan.permutations)
            return refuse(error, "a reordering count of " + std::to_string((*hits)[c]) + " over " +
                                     std::to_string(plan.permutations) + " reorderings");
    bdsreport r;
    static_cast<runplan &>(r) = plan;
    bdsout v;
    for (const fkccounts &c : counts) {
        bdsfromcounts(&c, plan.M, &v);
        keep(v, &r);
    }
    for (std::size_t c = 0; hits && c < cells; c++)
        r.perm.push_back(permp((*hits)[c], plan.permutations, r.stat[c]));
    *out = std::move(r);
    return true;
}

bool reorderingcounts(const double *x, std::int64_t n, double maxdim, const std::vector<double> &eps,
                      const std::vector<double> &w, double seed, std::int64_t first, std::int64_t count, int threads,
                      const argnames &names, std::vector<std::int64_t> *hits, std::string *error)
{
    int M;
    if (!checkpart(x, n, maxdim, eps, threads, names, &M, error))
        return false;
    if (w.size() != eps.size() * static_cast<std::size_t>(M - 1))
        return refuse(error, std::to_string(w.size()) + " statistics for " + std::to_string(eps.size()) +
                                 " radii and " + names.maxdim + " = " + std::to_string(M) + "; one a radius and dimension");
    if (!whole(seed, 0, MAXSEED))
        return refuse(error, range(names.seed, 0, MAXSEED, seed));
    if (first < 0 || count < 1 || first > static_cast<std::int64_t>(MAXPERMUTATIONS) - count)
        return refuse(error, "the reorderings " + std::to_string(first) + " ... " + std::to_string(first + count - 1) +
                                 " are not of a run's 0 ... " + spelled(MAXPERMUTATIONS - 1));
    std::vector<double> y(x, x + n);
    int size = static_cast<int>(n);
    std::uint64_t at = reorder(y.data(), size, static_cast<std::uint64_t>(seed), 0, first);
    permjob job{y.data(), size, M, eps.data(), static_cast<int>(eps.size()), w.data(), count,
                static_cast<std::uint64_t>(seed), threads, nullptr, {}};
    permhits(job, at, hits);
    return true;
}
