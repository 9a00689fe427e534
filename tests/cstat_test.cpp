/* The statistic's worked values and the power it is built from. */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "../stat/cstat.h"

TEST(Ipow, Cases)
{
    const double nan_ = std::numeric_limits<double>::quiet_NaN();
    for (double x : {0.0, -2.5, 3.0, nan_}) {
        EXPECT_EQ(ipow(x, 0), 1.0);
        EXPECT_EQ(ipow(x, -3), 1.0);
    }
    EXPECT_EQ(ipow(0.7, 1), 0.7);
    EXPECT_EQ(ipow(0.0, 5), 0.0);
    EXPECT_EQ(ipow(-2.0, 3), -8.0);
    /* repeated multiplication, not pow: 0.1 * 0.1 * 0.1 rounds twice */
    EXPECT_EQ(ipow(0.1, 3), 0.1 * 0.1 * 0.1);
}

TEST(Cstat, WorkedValues)
{
    EXPECT_NEAR(cstat(0.5, 0.3, 0.3, 2, 100), 5.0, 1e-12);
    EXPECT_NEAR(cstat(0.5, 0.3, 0.3, 3, 100), 15.3485, 1e-4);
    /* m = 2: sqrt(N) (C2 - C1^2) / (2 |K - C1^2|) */
    double c1 = 0.41, c2 = 0.2, k = 0.2;
    EXPECT_NEAR(cstat(c1, c2, k, 2, 250), std::sqrt(250.0) * (c2 - c1 * c1) / (2 * std::fabs(k - c1 * c1)), 1e-10);
    /* C(m) = C(1)^m with a positive variance */
    EXPECT_EQ(cstat(0.5, 0.125, 0.3, 3, 100), 0.0);
}

TEST(Cstat, DegenerateValuesAreNaN)
{
    EXPECT_TRUE(std::isnan(cstat(1, 1, 1, 4, 50)));     /* every pair close */
    EXPECT_TRUE(std::isnan(cstat(0, 0, 0, 4, 50)));     /* no pair close */
    EXPECT_TRUE(std::isnan(cstat(0.5, 0.1, -2, 3, 100))); /* negative variance */
    EXPECT_TRUE(std::isinf(cstat(0, 0.5, 0, 3, 50)));   /* zero variance, nonzero difference */
}
