/* A panel's run: each series' report bit for bit the report of that
 * series run alone, at any thread count; the first refused series named;
 * the panel stopped. */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>
#include <vector>

#include "../../stat/run.h"
#include "../support/capture.h"
#include "../support/seeded.h"

// Runs a set of seeded series through bdsreportrun one by one and through panelrun together, then
// compares the reports field by field. The helpers build the series, wrap them as a panel that
// points into them, and compare doubles with samedouble. The later tests feed panelrun bad values,
// a bad dimension and a raised stop flag, and hold nomemory to exact texts. The argument names
// below are shared by the runs, so the expected messages depend on them.
static const argnames names{"x", 1, "m", {"eps", "eps_sd", "eps_pairs", "eps_range"}, "permutations", "seed",
                            "permutations = 999"};

static bool samebits(const std::vector<double> &a, const std::vector<double> &b)
{
    if (a.size() != b.size())
        return false;
    // A plain == would fail a NaN against itself and let 0.0 pass for -0.0, so each pair goes
    // through samedouble.
    for (std::size_t i = 0; i < a.size(); i++)
        if (!samedouble(a[i], b[i]))
            return false;
    return true;
}

static void expectsame(const bdsreport &a, const bdsreport &b, const std::string &what)
{
    EXPECT_EQ(a.n, b.n) << what;
    EXPECT_EQ(a.N, b.N) << what;
    EXPECT_TRUE(a.shortseries == b.shortseries) << what;
    EXPECT_TRUE(samebits(a.eps, b.eps)) << what;
    // Pointers to members let one loop cover the fields that are all vectors of doubles; a new
    // result field is compared only once it is added here.
    for (auto field : {&bdsreport::c1, &bdsreport::k, &bdsreport::cm, &bdsreport::stat, &bdsreport::pvalue,
                       &bdsreport::rawstat, &bdsreport::stderror, &bdsreport::perm})
        EXPECT_TRUE(samebits(a.*field, b.*field)) << what;
}

/* Series of several lengths and kinds, ties among them. */
static std::vector<std::vector<double>> someseries()
{
    std::vector<std::vector<double>> all;
    // Lengths run 60, 97, 134 ... 356, with ties at s = 2, 5 and 8, so the series differ in the
    // work they take.
    for (int s = 0; s < 9; s++)
        all.push_back(s % 3 == 2 ? tiedseries(40 + s, 60 + 37 * s) : normalseries(40 + s, 60 + 37 * s));
    return all;
}

// The panel borrows the values: each entry points into `all`, which must outlive it and not be
// resized afterwards.
static std::vector<panelseries> panelof(const std::vector<std::vector<double>> &all)
{
    std::vector<panelseries> panel;
    for (std::size_t s = 0; s < all.size(); s++) {
        std::string name = "x";
        name += std::to_string(s);
        panel.push_back({all[s].data(), static_cast<std::int64_t>(all[s].size()), name});
    }
    return panel;
}

TEST(Panel, EachSeriesAsAlone)
{
    std::vector<std::vector<double>> all = someseries();
    std::vector<panelseries> panel = panelof(all);
    bdsrequest rq;
    rq.maxdim = 4;
    rq.given = {0.75, 1.5};
    rq.permutations = 19;
    rq.seed = 7;
    std::vector<bdsreport> alone(all.size());
    std::string error;
    for (std::size_t s = 0; s < all.size(); s++) {
        bdsrequest one = rq;
        one.threads = 1;
        ASSERT_EQ(bdsreportrun(panel[s].x, panel[s].n, one, names, &alone[s], &error), bdsoutcome::done) << error;
    }
    std::atomic<std::int64_t> steps{0};
    // Set only after the runs alone, whose copies of rq thus carry no progress call. The counter
    // is atomic because calls may come from several threads, and it is zeroed before each panel
    // run.
    rq.progress = [&](std::int64_t) { steps++; };
    for (int threads : {1, 2, 3, 7, 0}) {
        rq.threads = threads;
        steps = 0;
        std::vector<bdsreport> out;
        std::size_t which = 99;
        ASSERT_EQ(panelrun(panel, rq, names, &out, &error, &which), bdsoutcome::done) << error;
        ASSERT_EQ(out.size(), all.size());
        for (std::size_t s = 0; s < all.size(); s++)
            expectsame(out[s], alone[s], "series " + std::to_string(s) + ", threads " + std::to_string(threads));
        EXPECT_EQ(steps.load(), static_cast<std::int64_t>(all.size()) * requestcalls(rq));
    }
    /* one series: the run of that series */
    std::vector<bdsreport> out;
    std::size_t which = 99;
    ASSERT_EQ(panelrun({panel[4]}, rq, names, &out, &error, &which), bdsoutcome::done);
    expectsame(out[0], alone[4], "a panel of one");
    // `out` still holds the report of the panel of one, so an empty result shows that an empty
    // panel clears it.
    ASSERT_EQ(panelrun({}, rq, names, &out, &error, &which), bdsoutcome::done);
    EXPECT_TRUE(out.empty());
}

TEST(Panel, RefusedAndStopped)
{
    std::vector<std::vector<double>> all = someseries();
    // Index 5 is reported as x3[6], counted from 1, and 171 is 60 + 37 * 3. Series 6 is cut short
    // as well, yet series 3 must be the one named at either thread count.
    all[3][5] = NAN;
    all[6].resize(5);
    std::vector<panelseries> panel = panelof(all);
    bdsrequest rq;
    rq.maxdim = 4;
    for (int threads : {1, 4}) {
        rq.threads = threads;
        std::vector<bdsreport> out(1);
        // A mark no run would leave, to show that a refusal does not touch the caller's vector.
        out[0].n = -7;
        std::string error;
        std::size_t which = 99;
        EXPECT_EQ(panelrun(panel, rq, names, &out, &error, &which), bdsoutcome::refused);
        EXPECT_EQ(error, "x3[6] is NaN; the test needs finite values (1 of 171 are not)");
        EXPECT_EQ(which, 3u);
        EXPECT_EQ(out[0].n, -7) << "the reports are left alone";
    }
    // The NaN is still in the panel, so this message shows that the request is checked before the
    // values.
    rq.maxdim = 1;
    std::vector<bdsreport> out;
    std::string error;
    std::size_t which = 99;
    EXPECT_EQ(panelrun(panel, rq, names, &out, &error, &which), bdsoutcome::refused);
    EXPECT_EQ(error, "m must be a whole number from 2 to 16, not 1");
    std::atomic<int> stop{1};
    rq.maxdim = 4;
    rq.stop = &stop;
    // Fresh series, since those above would be refused. The temporary they live in lasts to the
    // end of the full expression, so the panel's pointers hold through the call.
    EXPECT_EQ(panelrun(panelof(someseries()), rq, names, &out, &error, &which), bdsoutcome::stopped);
}

/* The memory message of a panel: one series says what a run says; several
 * say what the series run at once make, and on threads what each takes. */
TEST(Panel, MemoryMessage)
{
    // One value stands behind lengths of up to a million, so nomemory must work from the lengths
    // alone; reading the values would run past the end.
    std::vector<double> x(1);
    std::vector<panelseries> one{{x.data(), 1000000, "a"}};
    std::vector<panelseries> three{{x.data(), 200000, "a"}, {x.data(), 1000000, "b"}, {x.data(), 500000, "c"}};
    const std::string of = "not enough memory for the tests of 3 series of up to 1000000 values: ";
    struct Case {
        const std::vector<panelseries> *panel;
        int threads;
        double permutations;
        std::string message; /* empty: the run's */
    } cases[] = {
        {&one, 2, 9, ""},
        {&three, 1, 0, of + "the arrays of each take up to about 42 MB"},
        {&three, 2, 0,
         of + "the arrays of the 2 run at once take about 63 MB, and each of its 2 threads about 68 MB of address "
              "space; one thread needs far less (-t 1)"},
        {&three, 8, 9,
         of + "the arrays of the 3 run at once take about 72 MB, and each of its 8 threads about 68 MB of address "
              "space and 42 MB of arrays for its reorderings; one thread needs far less (-t 1)"},
    };
    for (const Case &c : cases) {
        // Rows that want more threads than runthreads() gives are passed over, so a small machine
        // checks fewer messages.
        if (c.threads > runthreads())
            continue;
        bdsrequest rq;
        rq.threads = c.threads;
        rq.permutations = c.permutations;
        std::string want = c.message.empty() ? nomemory(1000000, rq, "-t 1") : c.message;
        EXPECT_EQ(nomemory(*c.panel, rq, "-t 1"), want) << c.threads << " threads";
    }
}
