/* The statistic's worked values and the power it is built from.  Expected
 * doubles were worked out apart from this code, by the documented steps
 * in another language; where they say so, a power function in place of
 * repeated multiplication gives a different double. */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "../../stat/cstat.h"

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
}

/* x = i / 997, where x^n rounded once and x multiplied n times differ */
TEST(Ipow, RepeatedMultiplicationNotPow)
{
    struct Case {
        int i, n;
        double want;
    } cases[] = {
        {1, 3, 0x1.155de1c26b979p-30},  {3, 3, 0x1.d40e6cf8158f9p-26},   {8, 3, 0x1.155de1c26b979p-21},
        {2, 5, 0x1.2497cff4e2840p-45},  {996, 7, 0x1.fc6a7feb37c0cp-1},  {123, 11, 0x1.bb2b3ed15d859p-34},
    };
    for (const Case &c : cases) {
        double x = c.i / 997.0;
        EXPECT_EQ(ipow(x, c.n), c.want) << c.i << "/997 ^ " << c.n;
#if defined(__GLIBC__) /* the cases tell glibc's pow from ipow; another library's pow may multiply too */
        EXPECT_NE(std::pow(x, c.n), c.want) << c.i << "/997 ^ " << c.n << ": pow would pass too";
#endif
    }
}

TEST(Cstat, WorkedValues)
{
    struct Case {
        double c1, cm, k;
        int m, N;
        double want;
    } cases[] = {
        {0.5, 0.3, 0.3, 2, 100, 0x1.3fffffffffffdp+2},   /* 5 up to rounding */
        {0.5, 0.3, 0.3, 3, 100, 0x1.eb2709a34a34bp+3},   /* 15.3485... */
        {0.41, 0.2, 0.2, 2, 250, 0x1.f9f6e4990f228p+2},  /* sqrt(250) (C2 - C1^2) / (2 |K - C1^2|) */
        {0.5, 0.5, 0.375, 2, 16, 4.0},                   /* every step exact: sqrt(16) 0.25 / (2 0.125) */
        {0.5, 0.125, 0.3, 3, 100, 0.0},                  /* C(m) = C(1)^m */
        /* C(1) = i / 997, K = C(1)^2 1.05, C(m) = C(1)^m 1.1: a power
         * function gives another W in each */
        {100 / 997.0, 0x1.22f8226ac27a6p-10, 0x1.5a234107a43d1p-7, 3, 500, 0x1.3e697255d1b36p+3},
        {107 / 997.0, 0x1.320a09a34586cp-13, 0x1.8c4b0654c1560p-7, 4, 500, 0x1.7a6827cdbe83fp+2},
        {114 / 997.0, 0x1.49f5a63e5dde0p-19, 0x1.c1d72f8be066ap-7, 6, 500, 0x1.793a0cd374878p+1},
        {142 / 997.0, 0x1.c7c69769d577cp-26, 0x1.5cf9ddc6382bbp-6, 9, 500, 0x1.806159b3e65f1p+0},
        {163 / 997.0, 0x1.606cea0258c70p-16, 0x1.cbd39ed2f87afp-6, 6, 500, 0x1.793a0cd3747fcp+1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(cstat(c.c1, c.cm, c.k, c.m, c.N), c.want) << c.c1 << " " << c.cm << " " << c.k << " " << c.m;
}

TEST(Cstat, DegenerateValuesAreNaN)
{
    EXPECT_TRUE(std::isnan(cstat(1, 1, 1, 4, 50)));       /* every pair close */
    EXPECT_TRUE(std::isnan(cstat(0, 0, 0, 4, 50)));       /* no pair close */
    EXPECT_TRUE(std::isnan(cstat(0.5, 0.1, -2, 3, 100))); /* negative variance */
    EXPECT_TRUE(std::isinf(cstat(0, 0.5, 0, 3, 50)));     /* zero variance, nonzero difference */
}
