/* The run every front end makes: its refusals, named as the front end
 * names its arguments, and its report against the routines it is built
 * on. */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>
#include <vector>

#include "../stat/bds.h"
#include "../stat/frontend.h"
#include "../stat/permute.h"
#include "capture.h"
#include "hooks.h"
#include "oracle.h"
#include "series.h"

// Builds a request, hands it with a series and these argument names to bdsreportrun or watchedrun,
// and checks the outcome, the report and the error text. Refused runs are compared by their exact
// messages, finished ones by equality with direct calls to bdsrun and permpvalues. Reports are
// preset with a marker where a run must not write to them. The names are the one thing the tests
// share, and they stay constant, so the tests can run in any order.
static const argnames names{"x", 1, "m", {"eps", "eps_sd", "eps_pairs", "eps_range"}, "permutations", "seed",
                            "permutations = 999"};

// M, B and seed are doubles so that a test can pass 2.5, NaN or 2147483648 and see it refused. By
// default there are no permutations and the seed is 1.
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
    std::vector<double> holes = x;
    // Index 4 must be reported as x[5], because names counts from 1. The infinity at index 9
    // brings the count in the message to 2 of 40.
    holes[4] = nan_;
    holes[9] = -inf;
    struct Case {
        bdsrequest rq;
        const std::vector<double> *x;
        // Passed apart from the vector, so the short case can offer just 6 of the 40 values.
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
        // A marker no real length can equal; finding it afterwards shows that the refusal wrote
        // nothing to n.
        out.n = -7;
        std::string error;
        EXPECT_EQ(bdsreportrun(c.x->data(), c.n, c.rq, names, &out, &error), bdsoutcome::refused) << c.want;
        EXPECT_EQ(error, c.want);
        EXPECT_EQ(out.n, -7) << "the report is left alone";
    }
    /* an overflowing standard deviation */
    std::vector<double> wide;
    // Each value is finite, so the check for finite values lets them through, but squared
    // deviations near 1.7e308 overflow a double. The refusal must therefore come from the radius.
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
    // Counts calls and ignores the argument; the atomic keeps the count right even if calls come
    // from several threads.
    rq.progress = [&](std::int64_t) { steps++; };
    bdsreport r;
    std::string error;
    ASSERT_EQ(bdsreportrun(x.data(), 300, rq, names, &r, &error), bdsoutcome::done) << error;
    EXPECT_EQ(r.M, 4);
    // 300 values give 300 - 4 + 1 = 297 vectors of length 4.
    EXPECT_EQ(r.N, 297);
    EXPECT_TRUE(r.shortseries == false);
    EXPECT_EQ(steps.load(), requestcalls(rq));
    // Each radius costs one call for the series itself and 19 for its permutations.
    EXPECT_EQ(requestcalls(rq), 2 * 20);
    // Two radii times the dimensions 2, 3 and 4, stored radius by radius: e = 1, m = 3 is at 1 * 3
    // + 3 - 2 = 4.
    ASSERT_EQ(r.stat.size(), 6u);
    Work w;
    for (int e = 0; e < 2; e++) {
        bdsout v;
        // Uses the radius in r.eps, not the multiple 0.5 or 1.5 that was requested.
        ASSERT_TRUE(bdsrun(w, x.data(), 300, 4, r.eps[e], &v));
        EXPECT_TRUE(samedouble(r.c1[e], v.c[1]));
        EXPECT_TRUE(samedouble(r.k[e], v.k));
        for (int m = 2; m <= 4; m++) {
            EXPECT_TRUE(samedouble(r.stat[e * 3 + m - 2], v.w[m]));
            EXPECT_TRUE(samedouble(r.cm[e * 3 + m - 2], v.c[m]));
            // Two-sided normal p-value: a statistic of 1.96 or -1.96 gives about 0.05.
            EXPECT_TRUE(samedouble(r.pvalue[e * 3 + m - 2], std::erfc(std::fabs(v.w[m]) / std::sqrt(2.0))));
        }
    }
    std::vector<double> perm;
    // The count 19 and seed 5 must match the request, since the p-values are compared for exact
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
    EXPECT_TRUE(r.shortseries);
    // The chosen radius must bring at least the requested share of pairs close.
    EXPECT_GE(r.c1[0], 0.7);
    EXPECT_NE(shortseriesnote(names).find("permutations = 999"), std::string::npos);
    // Asking for permutations clears the flag, though the series still has 120 values.
    ASSERT_EQ(bdsreportrun(x.data(), 120, request(3, radiuskind::sd, {1.0}, 9), names, &r, &error), bdsoutcome::done);
    EXPECT_FALSE(r.shortseries);

    // Set before the run starts, so the outcome doesn't depend on timing.
    std::atomic<int> stop{1};
    bdsrequest rq = request(3, radiuskind::sd, {1.0}, 99);
    rq.stop = &stop;
    // r still holds the previous report, so the marker is needed to show that a stopped run leaves
    // it alone.
    r.n = -7;
    EXPECT_EQ(bdsreportrun(x.data(), 120, rq, names, &r, &error), bdsoutcome::stopped);
    EXPECT_EQ(r.n, -7);
}

/* The watch asks from the calling thread while the run goes on, stops it
 * when the answer is yes, and leaves a run it never stops as it is. */
TEST(Frontend, WatchedRun)
{
    // The state travels through a void pointer because the callback is a plain function. The count
    // rises before the comparison, so yesat = 1 stops at the first ask and -1 never matches.
    struct Asker {
        int asks = 0, yesat; /* answers yes on ask number yesat */
        static bool ask(void *c)
        {
            auto *a = static_cast<Asker *>(c);
            return ++a->asks == a->yesat;
        }
    };
    std::vector<double> x = normalseries(6, 2000);
    // 10000001 test calls stay under the limit of 1000000000, yet last long enough for a second
    // ask.
    bdsrequest long_ = request(5, radiuskind::sd, {1.0}, 1e7);
    bdsreport r;
    std::string error;
    Asker stopper{0, 2};
    EXPECT_EQ(watchedrun(x.data(), 2000, long_, names, &r, &error, Asker::ask, &stopper), bdsoutcome::stopped);
    // No further ask may follow the yes.
    EXPECT_EQ(stopper.asks, 2);

    bdsrequest some = request(4, radiuskind::sd, {0.5, 1.5}, 299, 3);
    bdsreport plain, watched;
    ASSERT_EQ(bdsreportrun(x.data(), 2000, some, names, &plain, &error), bdsoutcome::done);
    // Its number of asks isn't checked, as that depends on how long the run takes.
    Asker never{0, -1};
    ASSERT_EQ(watchedrun(x.data(), 2000, some, names, &watched, &error, Asker::ask, &never), bdsoutcome::done);
    EXPECT_EQ(watched.stat, plain.stat);
    EXPECT_EQ(watched.perm, plain.perm);

    // Would say yes at the first ask, so the done outcome and the zero count both show that so
    // small a run ends without asking.
    Asker small{0, 1};
    EXPECT_EQ(watchedrun(x.data(), 200, request(3, radiuskind::sd, {1.0}), names, &r, &error, Asker::ask, &small),
              bdsoutcome::done);
    EXPECT_EQ(small.asks, 0);
}
