/* TestBds_C through the loader against the definition oracle. */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "../support/hostedmodule.h"
#include "../support/oracle.h"
#include "../support/seeded.h"

static const double inf = std::numeric_limits<double>::infinity();
static const double nan_ = std::numeric_limits<double>::quiet_NaN();

static void expectoracle(Module &mod, const std::vector<double> &x, int M, double eps)
{
    Outcome o = mod.bds(x, M, eps);
    ASSERT_EQ(o.status, 0);
    std::vector<double> want = oracle_bds(x, M, eps);
    ASSERT_EQ(o.w.size(), want.size()) << "n=" << x.size() << " M=" << M;
    for (size_t i = 0; i < want.size(); i++)
        EXPECT_TRUE(samedouble(o.w[i], want[i]))
            << "n=" << x.size() << " M=" << M << " eps=" << eps << " m=" << i + 2
            << ": module " << o.w[i] << ", oracle " << want[i];
}

/* Standard deviation-scaled radii: below, near and above the spread. */
TEST(Bds, RandomSeriesMatchOracle)
{
    Module mod;
    Rng pick(7);
    for (int trial = 0; trial < 120; trial++) {
        int n = trial < 20 ? trial : 3 + pick.below(300);
        int M = 1 + pick.below(16);
        const double radii[] = {0.0, -0.5, 0.05, 0.3, 1.0, 2.5, 20.0};
        double eps = radii[pick.below(7)];
        expectoracle(mod, normalseries(1000 + trial, n), M, eps);
    }
}

TEST(Bds, TiesAndDifferencesEqualToEps)
{
    Module mod;
    for (int seed = 0; seed < 12; seed++)
        for (double eps : {0.0, 0.5, 1.0, 1.5})
            expectoracle(mod, tiedseries(seed, 40 + 17 * seed), 2 + seed % 15, eps);
}

TEST(Bds, InfinitiesAndNaN)
{
    Module mod;
    std::vector<double> x = normalseries(5, 60);
    x[3] = inf;
    x[10] = -inf;
    x[11] = inf;
    x[20] = nan_;
    x[21] = -inf;
    x[40] = nan_;
    x[41] = nan_;
    for (double eps : {0.0, 0.7, 2.0, inf, -1.0, nan_})
        for (int M : {1, 2, 5, 16})
            expectoracle(mod, x, M, eps);
    /* nothing but non-numbers */
    for (double eps : {1.0, inf})
        expectoracle(mod, {nan_, inf, -inf, inf, nan_, -inf, -inf, 0.0, nan_}, 3, eps);
}

/* The smallest sizes: N from below zero to 3. */
TEST(Bds, SmallestSizes)
{
    Module mod;
    for (int n = 0; n <= 6; n++)
        for (int M = 1; M <= 8; M++)
            for (double eps : {0.0, 0.5, 10.0})
                expectoracle(mod, tiedseries(n, n), M, eps);
}

TEST(Bds, DegenerateRadiiGiveNaN)
{
    Module mod;
    std::vector<double> x = normalseries(9, 50);
    /* every pair within eps, no pair within eps, and radii that admit no
     * pair at all: the variance is 0 */
    for (double eps : {100.0, 0.0, -1.0, nan_}) {
        Outcome o = mod.bds(x, 4, eps);
        ASSERT_EQ(o.w.size(), 3u);
        for (double w : o.w)
            EXPECT_TRUE(std::isnan(w));
    }
    /* N = 2 */
    Outcome o = mod.bds({1, 2, 3, 4}, 3, 1.0);
    for (double w : o.w)
        EXPECT_TRUE(std::isnan(w));
}

/* Series long enough that a grid row spans several blocks of comparisons,
 * on both sides of the density at which dimension 1 is filled row by row. */
TEST(Bds, LongSeries)
{
    Module mod;
    for (double eps : {0.02, 0.1, 0.6, 3.0})
        expectoracle(mod, normalseries(77, 1300), 4, eps);
    for (double eps : {0.0, 0.5})
        expectoracle(mod, tiedseries(78, 1100), 16, eps);
}
