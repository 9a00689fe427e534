/* The run every front end makes: its refusals, named as the front end
 * names its arguments, and its report against the routines it is built
 * on. */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "../../stat/bds.h"
#include "../../stat/cluster.h"
#include "../../stat/permute.h"
#include "../../stat/run.h"
#include "../support/capture.h"
#include "../support/hooks.h"
#include "../support/oracle.h"
#include "../support/seeded.h"

// The 1 after "x" is the index of the first value in messages: a bad value at x[4] is reported as
// x[5]. A front end that counts from zero would give 0 here.
static const argnames names{"x", 1, "m", {"eps", "eps_sd", "eps_pairs", "eps_range"}, "permutations", "seed",
                            "permutations = 999"};

// The dimension, permutations and seed travel as doubles, so that 2.5, NaN or 2147483648 arrive
// unchanged at the checks that refuse them. By default no permutations are asked.
static bdsrequest request(double M, radiuskind kind, std::vector<double> given, double B = 0, double seed = 1)
{
    bdsrequest rq;
    rq.maxdim = M;
    rq.kind = kind;
    rq.given = given;
    rq.permutations = B;
    rq.seed = seed;
    return rq;
}

TEST(Frontend, Refusals)
{
    const double inf = HUGE_VAL, nan_ = NAN;
    std::vector<double> x = normalseries(3, 40);
    // Two values are bad, and the message must name the first, x[5], and count both; an infinity
    // counts as not finite just as a NaN does.
    std::vector<double> holes = x;
    holes[4] = nan_;
    holes[9] = -inf;
    struct Case {
        bdsrequest rq;
        const std::vector<double> *x;
        std::int64_t n;
        const char *want;
    } cases[] = {
        {request(1, radiuskind::sd, {1.5}), &x, 40, "m must be a whole number from 2 to 16, not 1"},
        {request(2.5, radiuskind::sd, {1.5}), &x, 40, "m must be a whole number from 2 to 16, not 2.5"},
        {request(17, radiuskind::sd, {1.5}), &x, 40, "m must be a whole number from 2 to 16, not 17"},
        {request(nan_, radiuskind::sd, {1.5}), &x, 40, "m must be a whole number from 2 to 16, not nan"},
        {request(5, radiuskind::sd, {1.5}, -1), &x, 40,
         "permutations must be a whole number from 0 to 10000000, not -1"},
        {request(5, radiuskind::sd, {1.5}, 1e7 + 1), &x, 40,
         "permutations must be a whole number from 0 to 10000000, not 10000001"},
        {request(5, radiuskind::sd, {1.5}, 0, 2147483648.0), &x, 40,
         "seed must be a whole number from 0 to 2147483647, not 2147483648"},
        {request(5, radiuskind::sd, std::vector<double>(1000, 1.0), 1e7), &x, 40,
         "1000 radii and permutations 10000000 make 10000001000 test calls, more than the 1000000000 one run serves"},
        {request(5, radiuskind::sd, {1.5}), &x, 6, "x has 6 values; m = 5 needs at least 7"},
        {request(5, radiuskind::sd, {1.5}), &holes, 40, "x[5] is NaN; the test needs finite values (2 of 40 are not)"},
        {request(5, radiuskind::pairs, {1.0}), &x, 40, "eps_pairs 1 is not a share of pairs (a number between 0 and 1)"},
        {request(5, radiuskind::range, {0.0}), &x, 40,
         "eps_range 0 is not a fraction of the range (a finite number above 0)"},
    };
    for (const Case &c : cases) {
        bdsreport out;
        // A value no run would give, so that any write to the report before a refusal shows.
        out.n = -7;
        std::string error;
        EXPECT_EQ(bdsreportrun(c.x->data(), c.n, c.rq, names, &out, &error), bdsoutcome::refused) << c.want;
        EXPECT_EQ(error, c.want);
        EXPECT_EQ(out.n, -7) << "the report is left alone";
    }
    /* an overflowing standard deviation */
    std::vector<double> wide;
    // Each value is finite and passes the check of the series, but the deviation is about 1.7e308,
    // and 1.5 times that exceeds the largest double, about 1.8e308. The refusal must therefore
    // come from the radius.
    for (int i = 0; i < 10; i++) {
        wide.push_back(1.7e308);
        wide.push_back(-1.7e308);
    }
    bdsreport out;
    std::string error;
    EXPECT_EQ(bdsreportrun(wide.data(), 20, request(2, radiuskind::sd, {1.5}), names, &out, &error),
              bdsoutcome::refused);
    EXPECT_NE(error.find("not a radius"), std::string::npos) << error;
}

/* Every field against the routines: the statistic of each radius as bdsrun
 * gives it, the p-values from it, the permutation p-values as permpvalues
 * gives them, one progress step per test call. */
TEST(Frontend, ReportAgreesWithTheRoutines)
{
    std::vector<double> x = tiedseries(8, 300);
    bdsrequest rq = request(4, radiuskind::sd, {0.5, 1.5}, 19, 5);
    std::atomic<std::int64_t> steps{0};
    // The counter is atomic so that it stays right if the run reports from several threads. Each
    // call counts as one step, whatever its argument.
    rq.progress = [&](std::int64_t) { steps++; };
    bdsreport r;
    std::string error;
    ASSERT_EQ(bdsreportrun(x.data(), 300, rq, names, &r, &error), bdsoutcome::done) << error;
    EXPECT_EQ(r.M, 4);
    // N is the number of 4-histories in the series: 300 - 4 + 1 = 297.
    EXPECT_EQ(r.N, 297);
    EXPECT_TRUE(r.shortseries == false);
    EXPECT_EQ(steps.load(), requestcalls(rq));
    // Each radius tests the series itself once and then its 19 reorderings, so 2 radii make 2 *
    // (19 + 1) = 40 calls. The limit on calls in the refusals counts the same way: 1000 *
    // (10000000 + 1) = 10000001000.
    EXPECT_EQ(requestcalls(rq), 2 * 20);
    // Two radii times the dimensions 2, 3 and 4; dimension 1 has no statistic.
    ASSERT_EQ(r.stat.size(), 6u);
    ownedwork w;
    for (int e = 0; e < 2; e++) {
        bdsout v;
        // The routine gets the radius the report resolved, r.eps[e], not the multiple 0.5 or 1.5
        // of the request.
        ASSERT_TRUE(bdsrun(w, x.data(), 300, 4, r.eps[e], &v));
        // C(1) and K do not depend on the dimension, so the report holds one of each per radius,
        // indexed by e alone, while the values below go through reportat.
        EXPECT_TRUE(samedouble(r.c1[e], v.c[1]));
        EXPECT_TRUE(samedouble(r.k[e], v.k));
        for (int m = 2; m <= 4; m++) {
            EXPECT_TRUE(samedouble(r.stat[reportat(e, m, 4)], v.w[m]));
            EXPECT_TRUE(samedouble(r.cm[reportat(e, m, 4)], v.c[m]));
            EXPECT_TRUE(samedouble(r.pvalue[reportat(e, m, 4)], pvalue(v.w[m])));
        }
    }
    std::vector<double> perm;
    // The job takes the radii and statistics of the report, and the request's 19 permutations and
    // seed 5. The same seed must draw the same reorderings, so the p-values are compared for
    // equality.
    permjob job{x.data(), 300, 4, r.eps.data(), 2, r.stat.data(), 19, 5, 1, nullptr, {}};
    ASSERT_TRUE(permpvalues(job, &perm));
    EXPECT_EQ(r.perm, perm);
}

TEST(Frontend, ShortSeriesAndStop)
{
    std::vector<double> x = normalseries(2, 120);
    bdsreport r;
    std::string error;
    ASSERT_EQ(bdsreportrun(x.data(), 120, request(3, radiuskind::pairs, {0.7}), names, &r, &error), bdsoutcome::done);
    // 120 values without permutations set the flag; the run below, on the same values with 9
    // permutations, must leave it off.
    EXPECT_TRUE(r.shortseries);
    // The radius chosen for a share of pairs must take in at least that share, not merely come
    // near it.
    EXPECT_GE(r.c1[0], 0.7);
    EXPECT_NE(shortseriesnote(names).find("permutations = 999"), std::string::npos);
    ASSERT_EQ(bdsreportrun(x.data(), 120, request(3, radiuskind::sd, {1.0}, 9), names, &r, &error), bdsoutcome::done);
    EXPECT_FALSE(r.shortseries);

    // The flag is set before the run starts, so the outcome does not depend on timing.
    std::atomic<int> stop{1};
    bdsrequest rq = request(3, radiuskind::sd, {1.0}, 99);
    rq.stop = &stop;
    // The report still holds the last run's results; the marker shows that a stopped run does not
    // write to it.
    r.n = -7;
    EXPECT_EQ(bdsreportrun(x.data(), 120, rq, names, &r, &error), bdsoutcome::stopped);
    EXPECT_EQ(r.n, -7);
}

/* The watch asks from the calling thread while the run goes on, stops it
 * when the answer is yes, and leaves a run it never stops as it is. */
TEST(Frontend, WatchedRun)
{
    struct Asker {
        int asks = 0, yesat; /* answers yes on ask number yesat */
        // Static, because the watch takes a plain function and a context pointer; the Asker comes
        // back through c.
        static bool ask(void *c)
        {
            auto *a = static_cast<Asker *>(c);
            // The count goes up before the comparison, so yesat = 1 answers yes on the first ask,
            // and -1 is never reached by a count that starts at 0.
            return ++a->asks == a->yesat;
        }
    };
    std::vector<double> x = normalseries(6, 2000);
    // Ten million permutations keep the run going well past the second ask, and with one radius
    // the 10000001 calls stay under the limit of 1000000000, so the request is not refused.
    bdsrequest long_ = request(5, radiuskind::sd, {1.0}, 1e7);
    bdsreport r;
    std::string error;
    Asker stopper{0, 2};
    EXPECT_EQ(watchedrun(x.data(), 2000, long_, names, &r, &error, Asker::ask, &stopper), bdsoutcome::stopped);
    // Once the answer is yes the watch must not ask again.
    EXPECT_EQ(stopper.asks, 2);

    bdsrequest some = request(4, radiuskind::sd, {0.5, 1.5}, 299, 3);
    bdsreport plain, watched;
    ASSERT_EQ(bdsreportrun(x.data(), 2000, some, names, &plain, &error), bdsoutcome::done);
    Asker never{0, -1};
    ASSERT_EQ(watchedrun(x.data(), 2000, some, names, &watched, &error, Asker::ask, &never), bdsoutcome::done);
    // The asking must not disturb the numbers, so the vectors are compared exactly.
    EXPECT_EQ(watched.stat, plain.stat);
    EXPECT_EQ(watched.perm, plain.perm);

    // This asker would stop the run at its first ask. Over 200 values and no permutations the run
    // must finish without asking, so the outcome is done and the count stays 0.
    Asker small{0, 1};
    EXPECT_EQ(watchedrun(x.data(), 200, request(3, radiuskind::sd, {1.0}), names, &r, &error, Asker::ask, &small),
              bdsoutcome::done);
    EXPECT_EQ(small.asks, 0);
}

/* The cluster's parts, counted over any ranges and batches and added up,
 * give the run's report bit for bit. */
TEST(Frontend, PartsAddUpToTheRun)
{
    std::vector<double> x = tiedseries(9, 400);
    bdsrequest rq = request(5, radiuskind::pairs, {0.2, 0.6}, 23, 7);
    bdsreport run;
    runplan plan;
    std::string error;
    ASSERT_EQ(bdsreportrun(x.data(), 400, rq, names, &run, &error), bdsoutcome::done) << error;
    ASSERT_TRUE(bdsplan(x.data(), 400, rq, names, &plan, &error)) << error;
    // The number serves twice: as the count of row ranges and as the size of a batch of
    // reorderings. With 7, the 23 reorderings go in batches of 7, 7, 7 and 2; with 1000 there are
    // more parts asked than the 396 rows, and a single batch.
    for (std::int64_t parts : {std::int64_t{1}, std::int64_t{2}, std::int64_t{7}, std::int64_t{1000}}) {
        std::vector<fkccounts> counts;
        for (double e : plan.eps) {
            fkccounts c;
            // The sums of the whole series are taken once per radius; only the pair counts are
            // split over the row ranges.
            ASSERT_TRUE(seriessums(x.data(), 400, 5, e, names, &c, &error)) << error;
            // countsreport refuses counts whose dimension is not the plan's, so it is set here.
            c.maxm = plan.M;
            for (auto [r0, r1] : rowranges(plan.N, parts)) {
                std::vector<std::int64_t> t;
                ASSERT_TRUE(rangecounts(x.data(), 400, 5, e, r0, r1, 2, names, &t, &error)) << error;
                // A range returns its counts from dimension 1 at index 0, while c.t is indexed by
                // the dimension itself.
                for (int m = 1; m <= plan.M; m++)
                    c.t[m] += t[m - 1];
            }
            counts.push_back(c);
        }
        bdsreport got;
        // This first report goes without reordering counts and so has no permutation p-values. It
        // comes before the batches because they compare the reorderings with its statistics.
        ASSERT_TRUE(countsreport(plan, counts, nullptr, &got, &error)) << error;
        EXPECT_TRUE(got.perm.empty());
        std::vector<std::int64_t> hits(got.stat.size(), 0);
        for (std::int64_t first = 0; first < plan.permutations; first += parts) {
            std::vector<std::int64_t> h;
            // The last batch is cut at the end, since a batch that runs over the last reordering
            // would count ones the run never makes.
            std::int64_t count = std::min(parts, plan.permutations - first);
            ASSERT_TRUE(reorderingcounts(x.data(), 400, 5, plan.eps, got.stat, 7, first, count, 1, names, &h, &error))
                << error;
            for (std::size_t c = 0; c < h.size(); c++)
                hits[c] += h[c];
        }
        // The same counts again, now with the summed hits, fill in the permutation p-values.
        ASSERT_TRUE(countsreport(plan, counts, &hits, &got, &error)) << error;
        for (const auto &[a, b] : {std::pair{&got.stat, &run.stat}, {&got.pvalue, &run.pvalue}, {&got.cm, &run.cm},
                                  {&got.c1, &run.c1}, {&got.k, &run.k}, {&got.perm, &run.perm},
                                  {&got.rawstat, &run.rawstat}, {&got.stderror, &run.stderror}}) {
            // The sizes must agree before the loop, which indexes both vectors by the length of
            // the first.
            ASSERT_EQ(a->size(), b->size());
            for (std::size_t i = 0; i < a->size(); i++)
                EXPECT_TRUE(samedouble((*a)[i], (*b)[i])) << "parts=" << parts << " at " << i;
        }
    }
}

/* [0, N) cut without gaps or empty ranges, each range about its share. */
TEST(Frontend, RowRangesHoldEvenPairs)
{
    struct Case {
        int N;
        std::int64_t parts;
    } cases[] = {{1, 1},          {2, 3},          {3, 17},         {10, 3},         {10, 2147483647},
                 {1001, 17},      {100000, 1},     {100000, 3},     {100000, 2147483647},
                 {2147483647, 1}, {2147483647, 17}, {2147483647, 1000}};
    for (auto [N, parts] : cases) {
        std::vector<std::pair<int, int>> r = rowranges(N, parts);
        ASSERT_FALSE(r.empty());
        // Fewer ranges than asked are allowed, as when 17 parts are asked of 3 rows: no range may
        // be empty, so there cannot be more than N.
        EXPECT_LE(static_cast<std::int64_t>(r.size()), parts);
        EXPECT_EQ(r.front().first, 0);
        EXPECT_EQ(r.back().second, N);
        // The product is taken in double because N * (N - 1) overflows an int for the large cases.
        double total = static_cast<double>(N) * (N - 1) / 2;
        for (std::size_t i = 0; i < r.size(); i++) {
            auto [a, b] = r[i];
            EXPECT_LT(a, b);
            if (i + 1 < r.size()) {
                // Each range begins where the one before ends; with the checks of the first and
                // last bounds, every row is covered exactly once.
                EXPECT_EQ(b, r[i + 1].first);
            }
            // Row i has N - 1 - i pairs, so the rows shrink and equal numbers of rows would not be
            // equal work. The formula sums rows a to b - 1: for N = 10 and rows 0 to 2 it gives 3
            // * (20 - 0 - 3 - 1) / 2 = 24, which is 9 + 8 + 7.
            double pairs = (static_cast<double>(b) - a) * (2.0 * N - a - b - 1) / 2;
            // A range is made of whole rows, and a row has fewer than N pairs, so a range may
            // exceed its share by up to N. The share is taken over at most N parts, since a row
            // cannot be split.
            EXPECT_LE(pairs, total / static_cast<double>(std::min<std::int64_t>(parts, N)) + N) << N;
        }
    }
    // No rows or no parts give an empty list, not a refusal.
    EXPECT_TRUE(rowranges(0, 5).empty());
    EXPECT_TRUE(rowranges(5, 0).empty());
}

/* Each part refuses what the run refuses, with its message, and what
 * belongs to parts alone (rows, threads, counts that do not fit). */
TEST(Frontend, PartRefusals)
{
    std::vector<double> x = normalseries(4, 40), holes = x;
    holes[2] = NAN;
    std::vector<double> w(4, 0.5);
    std::string error;
    std::vector<std::int64_t> t;
    auto rows = [&](const std::vector<double> &y, std::int64_t n, double M, double eps, std::int64_t r0,
                    std::int64_t r1, int threads) {
        // Cleared on each call, so that a message left from the call before cannot pass for this
        // one.
        error.clear();
        EXPECT_FALSE(rangecounts(y.data(), n, M, eps, r0, r1, threads, names, &t, &error));
        return error;
    };
    EXPECT_EQ(rows(x, 40, 17, 1, 0, 1, 0), "m must be a whole number from 2 to 16, not 17");
    EXPECT_EQ(rows(x, 5, 4, 1, 0, 1, 0), "x has 5 values; m = 4 needs at least 6");
    EXPECT_EQ(rows(holes, 40, 4, 1, 0, 1, 0), "x[3] is NaN; the test needs finite values (1 of 40 are not)");
    EXPECT_EQ(rows(x, 40, 4, -1, 0, 1, 0), "eps -1 is not a radius (a finite number of zero or more)");
    // With 40 values and m = 4 there are 40 - 4 + 1 = 37 rows, so r1 may be 37 but not 38.
    EXPECT_EQ(rows(x, 40, 4, 1, 0, 38, 0), "the rows must satisfy 0 <= r0 <= r1 <= N = 37, not r0 = 0, r1 = 38");
    EXPECT_EQ(rows(x, 40, 4, 1, 3, 2, 0), "the rows must satisfy 0 <= r0 <= r1 <= N = 37, not r0 = 3, r1 = 2");
    EXPECT_EQ(rows(x, 40, 4, 1, 0, 1, -1), "threads must be 0 or more, not -1");
    fkccounts c;
    EXPECT_FALSE(seriessums(x.data(), 40, 4, INFINITY, names, &c, &error));
    EXPECT_EQ(error, "eps inf is not a radius (a finite number of zero or more)");
    std::vector<std::int64_t> hits;
    // One radius with m = 3 needs two statistics, for the dimensions 2 and 3, and only one is
    // given.
    EXPECT_FALSE(reorderingcounts(x.data(), 40, 3, {1.0}, {0.5}, 1, 0, 1, 0, names, &hits, &error));
    EXPECT_EQ(error, "1 statistics for 1 radii and m = 3; one a radius and dimension");
    // Here w has the right size, 2 radii times 2 dimensions, so the refusals that follow come from
    // the seed and the range of reorderings.
    EXPECT_FALSE(reorderingcounts(x.data(), 40, 3, {1.0, 2.0}, w, -1, 0, 1, 0, names, &hits, &error));
    EXPECT_EQ(error, "seed must be a whole number from 0 to 2147483647, not -1");
    // Starting at 9999999, a count of 2 ends at 10000000, one past the last index a run can have.
    EXPECT_FALSE(reorderingcounts(x.data(), 40, 3, {1.0, 2.0}, w, 1, 9999999, 2, 0, names, &hits, &error));
    EXPECT_EQ(error, "the reorderings 9999999 ... 10000000 are not of a run's 0 ... 9999999");
    // A count of zero is refused; its last index is 0 + 0 - 1 = -1, as the message shows.
    EXPECT_FALSE(reorderingcounts(x.data(), 40, 3, {1.0, 2.0}, w, 1, 0, 0, 0, names, &hits, &error));
    EXPECT_EQ(error, "the reorderings 0 ... -1 are not of a run's 0 ... 9999999");

    runplan plan;
    ASSERT_TRUE(bdsplan(x.data(), 40, request(3, radiuskind::eps, {1.0}, 9), names, &plan, &error));
    // These sums are valid, and each call below breaks one thing in them. The row counts are not
    // added yet, which is what the second refusal is about.
    ASSERT_TRUE(seriessums(x.data(), 40, 3, 1.0, names, &c, &error));
    c.maxm = 3;
    bdsreport r;
    EXPECT_FALSE(countsreport(plan, {c, c}, nullptr, &r, &error));
    EXPECT_EQ(error, "2 radii of counts for a run of 1");
    EXPECT_FALSE(countsreport(plan, {c}, nullptr, &r, &error)); /* t(1) not counted */
    EXPECT_EQ(error, "the counts of radius 1 do not cover the triangle once: t(1) = 0, S1 = " + std::to_string(c.s1) +
                         ", N = 38");
    // S1 counts ordered pairs and each point with itself, t(1) each pair once, so S1 = N + 2 t(1).
    // With N = 38, an S1 of 238 would mean t(1) = 100. Once this holds, the checks that come after
    // it can be reached.
    c.t[1] = (c.s1 - c.N) / 2;
    // Copied after t(1) is filled in, so that the dimension is the only thing wrong with it.
    fkccounts other = c;
    other.maxm = 4;
    EXPECT_FALSE(countsreport(plan, {other}, nullptr, &r, &error));
    EXPECT_EQ(error, "the counts of radius 1 are of 38 points and dimension 4, not the run's 38 and 3");
    // The plan has 9 reorderings and one radius with dimensions 2 and 3, so two counts of at most
    // 9 are wanted: few is one short, and many holds a 10.
    std::vector<std::int64_t> few{1}, many{1, 10};
    EXPECT_FALSE(countsreport(plan, {c}, &few, &r, &error));
    EXPECT_EQ(error, "1 reordering counts for a run of 9 reorderings and 2 statistics");
    EXPECT_FALSE(countsreport(plan, {c}, &many, &r, &error));
    EXPECT_EQ(error, "a reordering count of 10 over 9 reorderings");
    EXPECT_TRUE(r.stat.empty()); /* untouched */
}

/* One radius kind a run, the same message for every front end. */
TEST(Frontend, OneRadiusKind)
{
    struct Case {
        bool given[4];
        radiuskind want;
        const char *message;
    } cases[] = {
        {{false, false, false, false}, DEFAULTKIND, ""},
        {{false, false, true, false}, radiuskind::pairs, ""},
        {{true, false, false, false}, radiuskind::eps, ""},
        {{true, true, false, false}, DEFAULTKIND, "give one of eps, eps_sd, eps_pairs and eps_range, not eps and eps_sd"},
        {{false, true, true, true}, DEFAULTKIND,
         "give one of eps, eps_sd, eps_pairs and eps_range, not eps_sd and eps_pairs and eps_range"},
    };
    for (const Case &c : cases) {
        // Set to a known kind, so that a refusal which changes it is seen.
        radiuskind kind = radiuskind::range;
        std::string error;
        // An empty message marks a row that must be accepted.
        EXPECT_EQ(radiuschoice(c.given, names, &kind, &error), !*c.message) << c.message;
        EXPECT_EQ(error, c.message);
        EXPECT_EQ(kind, *c.message ? radiuskind::range : c.want) << c.message;
    }
}

/* The missing values at the ends, which a trim drops: never one between
 * two values; the refusal names the trim only where it helps. */
TEST(Frontend, MissingEnds)
{
    const double n_ = NAN, inf = HUGE_VAL;
    struct Case {
        // A series of missing values alone counts them all as leading and none as trailing, so
        // that lead + trail never exceeds the length. An infinity is not missing and ends the
        // count, as {inf, 1, NaN} shows with 0 and 1.
        std::vector<double> x;
        std::int64_t lead, trail;
    } cases[] = {
        {{1, 2, 3}, 0, 0},          {{n_, n_, 1, n_, 2, n_}, 2, 1}, {{n_, n_, n_}, 3, 0},
        {{}, 0, 0},                 {{inf, 1, n_}, 0, 1},           {{1, n_, n_, 2}, 0, 0},
    };
    for (const Case &c : cases) {
        // Both start at -1, so the zeros expected in several cases must really be written.
        std::int64_t lead = -1, trail = -1;
        missingends(c.x.data(), static_cast<std::int64_t>(c.x.size()), &lead, &trail);
        EXPECT_EQ(lead, c.lead);
        EXPECT_EQ(trail, c.trail);
    }
    // Only this copy has an example of a trim; the same series refused under plain names, at the
    // end, must give the message without the advice.
    argnames trim = names;
    trim.trimexample = "missing = \"trim\"";
    std::vector<double> x = normalseries(3, 40), inside = x;
    x[0] = x[39] = n_;
    inside[7] = n_;
    bdsreport r;
    std::string error;
    EXPECT_EQ(bdsreportrun(x.data(), 40, request(2, radiuskind::sd, {1.5}), trim, &r, &error), bdsoutcome::refused);
    // Dropping both ends leaves only finite values, so the advice is given. For the series with
    // its gap at x[8] a trim would change nothing, and the message must not offer it.
    EXPECT_EQ(error, "x[1] is NaN; the test needs finite values (2 of 40 are not); missing = \"trim\" drops the "
                     "missing values before the first value and after the last");
    EXPECT_EQ(bdsreportrun(inside.data(), 40, request(2, radiuskind::sd, {1.5}), trim, &r, &error),
              bdsoutcome::refused);
    EXPECT_EQ(error, "x[8] is NaN; the test needs finite values (1 of 40 are not)");
    EXPECT_EQ(bdsreportrun(x.data(), 40, request(2, radiuskind::sd, {1.5}), names, &r, &error), bdsoutcome::refused);
    EXPECT_EQ(error, "x[1] is NaN; the test needs finite values (2 of 40 are not)");
}

TEST(Frontend, KindsByName)
{
    for (int k = 0; k < 4; k++) {
        radiuskind kind = radiuskind::eps;
        EXPECT_TRUE(kindnamed(KINDNAMES[k], &kind));
        // The order of KINDNAMES must follow the values of radiuskind, as the names are looked up
        // by index.
        EXPECT_EQ(static_cast<int>(kind), k);
    }
    // Names match exactly: other case, a front end's argument name and a trailing space are
    // refused, and the kind keeps its value.
    for (const char *other : {"", "SD", "eps_sd", "sd "}) {
        radiuskind kind = radiuskind::range;
        EXPECT_FALSE(kindnamed(other, &kind)) << other;
        EXPECT_EQ(kind, radiuskind::range) << other;
    }
    EXPECT_EQ(kindchoices("'"), "'eps', 'sd', 'pairs' or 'range'");
    // Without the last argument the radius names are the package's own; a front end that passes a
    // table gets that table's names.
    argnames own = frontnames("y", 0, "M", "B", "s", "B = 9", nullptr);
    argnames given = frontnames("y", 0, "M", "B", "s", "B = 9", nullptr, KINDNAMES);
    for (int k = 0; k < 4; k++) {
        EXPECT_STREQ(own.radius[k], PACKAGERADIUS[k]);
        EXPECT_STREQ(given.radius[k], KINDNAMES[k]);
    }
}

/* A NaN that the front end names itself (R's NA, here a NaN of its own
 * payload) is named so in a series and in a radius value; other NaNs as
 * the core names them. */
static const char *ownnan(double v)
{
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    // Only the low 32 bits are compared, so the name holds whatever the sign or the quiet bit in
    // the upper half. A null pointer leaves the naming to the core.
    return (bits & 0xffffffff) == 1954 ? "NA" : nullptr;
}

TEST(Frontend, FrontEndNamesItsNaN)
{
    // An exponent of all ones with a nonzero fraction makes this a NaN; its low half is what
    // ownnan looks for.
    std::uint64_t bits = 0x7ff0000000000000 | 1954;
    double na, nan_ = NAN;
    std::memcpy(&na, &bits, sizeof na);
    argnames named = names;
    named.nanname = ownnan;
    std::vector<double> x = normalseries(3, 40);
    struct Case {
        // Zero stands for leaving the series as it is, so that the cases about radii do not fail
        // on the series first.
        double atfive;
        std::vector<double> given;
        const char *want;
    } cases[] = {
        {na, {1.5}, "x[6] is NA; the test needs finite values (1 of 40 are not)"},
        {nan_, {1.5}, "x[6] is NaN; the test needs finite values (1 of 40 are not)"},
        {0, {1, na}, "eps_sd NA is not a multiple of the standard deviation (a finite number of zero or more)"},
        {0, {nan_, na}, "eps_sd nan is not a multiple of the standard deviation (a finite number of zero or more)"},
    };
    for (const Case &c : cases) {
        std::vector<double> y = x;
        // A NaN never equals 0, so both kinds of NaN are written into the series here.
        y[5] = c.atfive == 0 ? y[5] : c.atfive;
        bdsreport r;
        std::string error;
        EXPECT_EQ(bdsreportrun(y.data(), 40, request(2, radiuskind::sd, c.given), named, &r, &error),
                  bdsoutcome::refused);
        // Of several bad radii the first is named: {NaN, NA} gives nan, while {1, NA} passes over
        // the valid 1 and gives NA.
        EXPECT_EQ(error, c.want);
    }
}
