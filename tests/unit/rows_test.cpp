/* The counts of ranges of rows: each range's those of its own pairs,
 * counted one by one, and the ranges of any split of [0, N) adding up to
 * the counts of the whole. */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "../../corr/fkc.h"
#include "../support/hooks.h"
#include "../support/seeded.h"

namespace {

/* The pairs (i, j), r0 <= i < r1, i < j < N, whose m-histories lie within
 * eps in every coordinate. */
std::int64_t closepairs(const std::vector<double> &x, int N, int m, double eps, int r0, int r1)
{
    std::int64_t t = 0;
    for (int i = r0; i < r1; i++)
        for (int j = i + 1; j < N; j++) {
            bool close = true;
            for (int k = 0; k < m && close; k++)
                close = std::fabs(x[i + k] - x[j + k]) <= eps;
            t += close;
        }
    return t;
}

/* parts + 1 cut points from 0 to N, the inner ones drawn at random: uneven
 * ranges, some empty where cuts meet. */
std::vector<int> cuts(std::uint64_t seed, int N, int parts)
{
    Rng rng(seed);
    std::vector<int> c = {0, N};
    for (int p = 1; p < parts; p++)
        c.push_back(rng.below(N + 1));
    std::sort(c.begin(), c.end());
    return c;
}

} // namespace

TEST(Rows, SplitsAddUpToTheWhole)
{
    struct Case {
        std::vector<double> x;
        int maxm, remove;
        double eps;
    } cases[] = {
        {tiedseries(31, 150), 8, 7, 0.0},  {tiedseries(32, 101), 16, 15, 0.5}, {normalseries(33, 120), 4, 3, 0.7},
        {tiedseries(34, 70), 2, 9, 0.0},   {tiedseries(35, 9), 3, 2, 0.5},     {tiedseries(36, 4), 3, 2, 0.0},
        {tiedseries(37, 3), 3, 2, 0.5},    {tiedseries(38, 2), 3, 2, 0.5},     {tiedseries(39, 17), 16, 15, 1.0},
        {tiedseries(40, 2), 1, 0, 0.0},    {tiedseries(41, 1), 1, 0, 0.5},     {{}, 1, 0, 0.5},
    };
    fkcsettings settings[] = {fkcsettings{}, shape(7, 3, 1, 3), shape(3, 1, 1, 0)};
    for (const Case &cs : cases) {
        int n = static_cast<int>(cs.x.size()), N = n - cs.remove;
        for (const fkcsettings &set : settings) {
            ownedwork w(set);
            fkccounts whole;
            ASSERT_TRUE(fkccount(w, cs.x.data(), n, cs.maxm, cs.remove, cs.eps, &whole));
            for (int parts : {1, 2, 3, 17}) {
                std::string what = "n=" + std::to_string(n) + " maxm=" + std::to_string(cs.maxm) +
                                   " eps=" + std::to_string(cs.eps) + " tilerows=" + std::to_string(set.tilerows) +
                                   " parts=" + std::to_string(parts);
                std::vector<int> c = cuts(static_cast<std::uint64_t>(n * 31 + parts), N, parts);
                std::int64_t sum[MAXDIM + 2] = {};
                for (int p = 0; p < parts; p++) {
                    std::int64_t t[MAXDIM + 2];
                    std::fill(t, t + MAXDIM + 2, -1);
                    ASSERT_TRUE(fkcrows(w, cs.x.data(), n, cs.maxm, cs.remove, cs.eps, c[p], c[p + 1], t)) << what;
                    for (int m = 1; m <= cs.maxm; m++) {
                        EXPECT_EQ(t[m], closepairs(cs.x, N, m, cs.eps, c[p], c[p + 1]))
                            << what << " rows [" << c[p] << ", " << c[p + 1] << ") m=" << m;
                        sum[m] += t[m];
                    }
                    EXPECT_EQ(t[0], -1) << what;
                    EXPECT_EQ(t[cs.maxm + 1], -1) << what;
                }
                /* t[1] = (S1 - N) / 2, with nothing lost to the division */
                EXPECT_EQ(2 * sum[1], whole.s1 - N) << what;
                for (int m = 2; m <= cs.maxm; m++)
                    EXPECT_EQ(sum[m], whole.t[m]) << what << " m=" << m;
            }
        }
    }
}
