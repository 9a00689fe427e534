/* The front ends' facts and the rules of a request, and the checks that
 * the run and the cluster's parts share with it (rules.h). */
#include "frontend.h"

#include <algorithm>
#include <cmath>

#include "../corr/fkc.h"
#include "bds.h"
#include "rules.h"
#include "shortest.h"

// Turns a front end's numbers and names into checked values or a one-line message, and fills the
// report it shows. Checks end in refuse, which stores the message and yields false, so the first
// broken rule decides what the user reads. A request is judged without its series by checkrequest;
// servedseries then needs the M that dimension produced. Memory messages are estimates from series
// lengths and the thread count that capped settings give, and keep appends one radius' results to
// the report. Nothing is held between calls.
argnames frontnames(const char *series, int firstindex, const char *maxdim, const char *permutations,
                    const char *seed, const char *permexample, const char *trimexample, const char *const *radius)
{
    if (!radius)
        radius = PACKAGERADIUS;
    // Only pointers are kept, so the strings passed in must outlive the result. nanname is left
    // null for the caller to set.
    return argnames{series, firstindex, maxdim, {radius[0], radius[1], radius[2], radius[3]},
                    permutations, seed, permexample, trimexample};
}

bool kindnamed(const std::string &name, radiuskind *kind)
{
    // The position in KINDNAMES is the enum's value, so the two must stay in the same order.
    for (int k = 0; k < 4; k++)
        if (name == KINDNAMES[k]) {
            *kind = static_cast<radiuskind>(k);
            return true;
        }
    return false;
}

std::string kindchoices(const char *quote)
{
    std::string q = quote;
    return q + KINDNAMES[0] + q + ", " + q + KINDNAMES[1] + q + ", " + q + KINDNAMES[2] + q + " or " + q +
           KINDNAMES[3] + q;
}

std::string shortseriesnote(const argnames &names)
{
    return "Fewer than " + std::to_string(SHORTPOINTS) +
           " points: asymptotic p-values reject too often at this size; permutation p-values (" +
           names.permexample + ") keep theirs.";
}

void missingends(const double *x, std::int64_t n, std::int64_t *lead, std::int64_t *trail)
{
    // The second scan stops at a, so a series of NaN alone gives lead = n and trail = 0, and no
    // value is counted twice.
    std::int64_t a = 0, b = n;
    while (a < n && std::isnan(x[a]))
        a++;
    while (b > a && std::isnan(x[b - 1]))
        b--;
    *lead = a;
    *trail = n - b;
}

bool whole(double v, double lo, double hi)
{
    // NaN fails the first comparison, since it equals nothing; infinities pass it but fall to the
    // bounds, which must therefore be finite.
    return v == std::floor(v) && v >= lo && v <= hi;
}

// Returning false lets a caller store the message and fail in one statement.
bool refuse(std::string *error, const std::string &msg)
{
    *error = msg;
    return false;
}

std::string spelled(double v)
{
    // Below 1e15 a whole double fits long long exactly, so 1e7 is shown as 10000000; the bound
    // also keeps infinities away from the cast.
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
static bool finite(const double *x, std::int64_t n, const argnames &names, std::string *error)
{
    std::int64_t bad = 0, first = -1;
    // The scan goes on past the first bad value because the message also gives how many there are.
    for (std::int64_t i = 0; i < n; i++)
        if (!std::isfinite(x[i])) {
            bad++;
            if (first < 0)
                first = i;
        }
    if (!bad)
        return true;
    double v = x[first];
    // nanname is asked only about a NaN and may itself return null; both cases fall back to the
    // words on the next line.
    const char *own = std::isnan(v) && names.nanname ? names.nanname(v) : nullptr;
    const char *what = own ? own : std::isnan(v) ? "NaN" : v > 0 ? "inf" : "-inf";
    std::string hint;
    // Trimming is suggested only when a NaN stands at an end, since it cannot remove one between
    // two values.
    if (names.trimexample && (std::isnan(x[0]) || std::isnan(x[n - 1])))
        hint = std::string("; ") + names.trimexample + " drops the missing values before the first value and after the last";
    return refuse(error, std::string(names.series) + "[" + std::to_string(first + names.firstindex) + "] is " + what +
                             "; the test needs finite values (" + std::to_string(bad) + " of " + std::to_string(n) +
                             " are not)" + hint);
}

void keep(const bdsout &v, bdsreport *out)
{
    out->c1.push_back(v.c[1]);
    out->k.push_back(v.k);
    // The order of these appends is what reportat relies on: with M = 5, radius 1 and m = 3 land
    // at 1 * 4 + 1 = 5. So keep must be called once per radius, in order, with the same M. The
    // perm column is not filled here.
    for (int m = 2; m <= v.M; m++) {
        out->cm.push_back(v.c[m]);
        out->stat.push_back(v.w[m]);
        out->pvalue.push_back(pvalue(v.w[m]));
        out->rawstat.push_back(v.raw[m]);
        out->stderror.push_back(v.se[m]);
    }
}

bool dimension(double maxdim, const argnames &names, int *M, std::string *error)
{
    if (!whole(maxdim, MINDIMENSION, MAXDIM))
        return refuse(error, range(names.maxdim, MINDIMENSION, MAXDIM, maxdim));
    *M = static_cast<int>(maxdim);
    return true;
}

bool servedseries(const double *x, std::int64_t n, int M, const argnames &names, std::string *error)
{
    // Both length rules come before the scan of the values, so finite has at least one value to
    // look at.
    if (n > MAXVALUES)
        return refuse(error, std::string(names.series) + " has " + std::to_string(n) + " values; at most " +
                                 std::to_string(MAXVALUES) + " are served");
    // M + 2 values leave N = n - M + 1 = 3 measured points, the fewest for which bdsstat gives a
    // number.
    if (n < M + 2)
        return refuse(error, std::string(names.series) + " has " + std::to_string(n) + " values; " + names.maxdim +
                                 " = " + std::to_string(M) + " needs at least " + std::to_string(M + 2));
    return finite(x, n, names, error);
}

fkcsettings capped(int threads, const std::atomic<int> *stop)
{
    // The braces zero every setting not assigned below.
    fkcsettings set{};
    set.threads = threads;
    set.stop = stop;
    return set;
}

kernelfacts kernelsets()
{
    fkckernels k = kernelsinuse();
    return {k.inuse, k.runs, k.note};
}

static std::string megabytes(double bytes)
{
    // Megabytes of 1e6 bytes, rounded up: 100000 values at 42 bytes are 4.2e6, shown as 5 MB.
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
    // Longest first, so the sum below is the most that series running together can take: lengths
    // 100000, 300000 and 200000 on two threads count 500000 values, 21 MB.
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
    // Checked before the cast, as converting a NaN or a huge double to an integer is undefined.
    if (!whole(rq.permutations, 0, MAXPERMUTATIONS))
        return 0;
    return static_cast<std::int64_t>(rq.given.size()) * (1 + static_cast<std::int64_t>(rq.permutations));
}

bool checkrequest(const bdsrequest &rq, const argnames &names, std::string *error)
{
    // M is needed only as dimension's output here; the request keeps its own maxdim.
    int M;
    if (!dimension(rq.maxdim, names, &M, error))
        return false;
    if (!whole(rq.permutations, 0, MAXPERMUTATIONS))
        return refuse(error, range(names.permutations, 0, MAXPERMUTATIONS, rq.permutations));
    if (!whole(rq.seed, 0, MAXSEED))
        return refuse(error, range(names.seed, 0, MAXSEED, rq.seed));
    if (!radiusvalues(rq.kind, rq.given, names.radius[static_cast<int>(rq.kind)], error, names.nanname))
        return false;
    // The product is formed in doubles, so it cannot overflow before the comparison: 200 radii
    // with 1e7 permutations make 2000000200 calls and are refused.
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
    // last starts at the default, which therefore stands when nothing was given; *kind is written
    // only on success.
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

int runthreads()
{
    return fkcthreads(nullptr);
}
