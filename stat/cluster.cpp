/* The parts of a run that a cluster spreads, each checked as a run is,
 * and the report from their counts. */
#include "cluster.h"

#include <algorithm>

#include "../corr/fkc.h"
#include "bds.h"
#include "permute.h"
#include "rules.h"

namespace {

/* What every part of a run checks: M, the series, its radii as radii in
 * the series' units, and the threads. */
bool checkpart(const double *x, std::int64_t n, double maxdim, const std::vector<double> &eps, int threads,
               const argnames &names, int *M, std::string *error)
{
    // Order matters: M is uninitialised in the callers, and servedseries is given the *M that
    // dimension has just accepted. The chain stops at the first check that refuses, so the message
    // in error is that check's own.
    if (!dimension(maxdim, names, M, error) || !servedseries(x, n, *M, names, error) ||
        !radiusvalues(radiuskind::eps, eps, names.radius[static_cast<int>(radiuskind::eps)], error,
                      names.nanname))
        return false;
    if (threads < 0)
        return refuse(error, "threads must be 0 or more, not " + std::to_string(threads));
    return true;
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
    // S1 counts each point with itself and each close pair twice. With N = 4 and one close pair,
    // S1 = 6 and t(1) must be 1. The parity test is needed because S1 = 7 would otherwise halve 3
    // down to 1 and pass. As S1 comes from the whole series and t(1) from added ranges, a range
    // with close pairs that was left out or added twice shows here.
    if (c.s1 < c.N || (c.s1 - c.N) % 2 != 0 || c.t[1] != (c.s1 - c.N) / 2)
        return refuse(error, which + " do not cover the triangle once: t(1) = " + std::to_string(c.t[1]) +
                                 ", S1 = " + std::to_string(c.s1) + ", N = " + std::to_string(c.N));
    return true;
}

} // namespace

std::vector<std::pair<int, int>> rowranges(int N, std::int64_t parts)
{
    std::vector<std::pair<int, int>> out;
    if (N < 1 || parts < 1)
        return out;
    // Beyond N parts some range would have to be empty, so the number of targets is capped at N.
    std::int64_t tasks = std::min<std::int64_t>(parts, N), total = static_cast<std::int64_t>(N) * (N - 1) / 2;
    /* the pairs of rows 0 ... r - 1 */
    auto before = [N](std::int64_t r) { return r * (N - 1) - r * (r - 1) / 2; };
    // Row i holds N - 1 - i pairs, which gives the closed form above: for N = 5, before(2) = 8 - 1
    // = 7, the 4 + 3 pairs of rows 0 and 1.
    std::int64_t from = 0;
    // Each cut is the first row at which the pairs so far reach q / tasks of the total. For N = 5
    // and 3 parts the targets 3 and 6 give [0, 1), [1, 2) and [2, 5), with 4, 3 and 3 pairs. The
    // last range takes N without a search: row N - 1 holds no pairs, so a search for the total
    // would stop at N - 1 and drop that row.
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
        // One long row can meet two targets, and the second would then make an empty range. N = 4
        // with 4 parts has targets 1, 3 and 4; the first two both cut at row 1, so three ranges
        // come out.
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
    // r0 = r1 is accepted as a range without rows. The test is made in 64 bits, before the casts
    // to int below.
    if (r0 < 0 || r0 > r1 || r1 > N)
        return refuse(error, "the rows must satisfy 0 <= r0 <= r1 <= N = " + std::to_string(N) + ", not r0 = " +
                                 std::to_string(r0) + ", r1 = " + std::to_string(r1));
    std::int64_t counts[MAXDIM + 1] = {};
    ownedwork work(capped(threads, nullptr));
    fkcrows(work.w, x, static_cast<int>(n), M, M - 1, eps, static_cast<int>(r0), static_cast<int>(r1), counts);
    // The counts are indexed by dimension from 1 and t from 0, so t[m - 1] holds dimension m;
    // countsreport wants them back at t[1 ... M].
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
    // Only dimension 1 is counted, but M - 1 is still passed as in a full run, so the sums are
    // over the same N = n - M + 1 points.
    fkccount(work.w, x, static_cast<int>(n), 1, M - 1, eps, &c);
    // Only the sums are copied, so maxm stays 0 along with t. Whoever adds up the ranges must set
    // maxm to the plan's M, or fits refuses the counts.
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
    // Everything is checked before the report is built in a local, and *out is assigned only at
    // the end, so a refusal leaves the caller's report as it was.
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
    // Copies the plan into the report's base part; the results are added to it below.
    static_cast<runplan &>(r) = plan;
    bdsout v;
    for (const fkccounts &c : counts) {
        bdsfromcounts(&c, plan.M, &v);
        keep(v, &r);
    }
    // This must follow the loop over the radii, because permp also takes the statistic r.stat[c]
    // that the count belongs to. Without hits, perm gets no entries.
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
    // One statistic a radius and dimension 2 ... M: 2 radii with M = 3 need 4.
    if (w.size() != eps.size() * static_cast<std::size_t>(M - 1))
        return refuse(error, std::to_string(w.size()) + " statistics for " + std::to_string(eps.size()) +
                                 " radii and " + names.maxdim + " = " + std::to_string(M) + "; one a radius and dimension");
    // Checked before the casts below, since converting a negative or NaN double to an unsigned
    // integer is undefined.
    if (!whole(seed, 0, MAXSEED))
        return refuse(error, range(names.seed, 0, MAXSEED, seed));
    // The last reordering, first + count - 1, may be at most MAXPERMUTATIONS - 1: a count of
    // MAXPERMUTATIONS passes with first = 0 and is refused with first = 1.
    if (first < 0 || count < 1 || first > static_cast<std::int64_t>(MAXPERMUTATIONS) - count)
        return refuse(error, "the reorderings " + std::to_string(first) + " ... " + std::to_string(first + count - 1) +
                                 " are not of a run's 0 ... " + spelled(MAXPERMUTATIONS - 1));
    std::vector<double> y(x, x + n);
    int size = static_cast<int>(n);
    // Brings the copy to where the run stands after its first `first` reorderings. The value
    // returned belongs to that state of y, so permhits must get both together, and the job is
    // built on y rather than x.
    std::uint64_t at = reorder(y.data(), size, static_cast<std::uint64_t>(seed), 0, first);
    permjob job{y.data(), size, M, eps.data(), static_cast<int>(eps.size()), w.data(), count,
                static_cast<std::uint64_t>(seed), threads, nullptr, {}};
    permhits(job, at, hits);
    return true;
}
