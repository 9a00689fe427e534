/* The counts of ranges of rows: each range's those of its own pairs, as
 * the definition oracle counts them, and the ranges of any split of
 * [0, N) adding up to the counts of the whole, t(1) to (S1 - N) / 2: at
 * every tile shape, and on every kernel set and thread count. */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../../corr/fkc.h"
#include "../../corr/kernels.h"
#include "../support/hooks.h"
#include "../support/oracle.h"
#include "../support/seeded.h"

namespace {

struct Case {
    std::vector<double> x;
    int maxm, remove;
    double eps;
    /* upto[i][m]: the oracle's count t[m] of rows [0, i) */
    std::vector<std::vector<std::int64_t>> upto = {};
};

/* Series from none to 3,000 values, ties at eps = 0, up to sixteen
 * dimensions, with the oracle's counts of each row. */
std::vector<Case> cases()
{
    Rng r(5);
    std::vector<double> ties(600);
    for (double &v : ties)
        v = r.below(4);
    std::vector<Case> all = {
        {tiedseries(31, 150), 8, 7, 0.0},  {tiedseries(32, 101), 16, 15, 0.5}, {normalseries(33, 120), 4, 3, 0.7},
        {tiedseries(34, 70), 2, 9, 0.0},   {tiedseries(35, 9), 3, 2, 0.5},     {tiedseries(36, 4), 3, 2, 0.0},
        {tiedseries(37, 3), 3, 2, 0.5},    {tiedseries(38, 2), 3, 2, 0.5},     {tiedseries(39, 17), 16, 15, 1.0},
        {tiedseries(40, 2), 1, 0, 0.0},    {tiedseries(41, 1), 1, 0, 0.5},     {{}, 1, 0, 0.5},
        {normalseries(21, 3000), 5, 4, 1.0}, {ties, 4, 3, 0.0}, {{0.3, 1.2, 0.9, 0.1, 2.0, 1.1, 0.8}, 5, 4, 0.9},
        {normalseries(22, 500), 16, 15, 2.0},
    };
    for (Case &cs : all) {
        int N = static_cast<int>(cs.x.size()) - cs.remove;
        cs.upto.assign(1, std::vector<std::int64_t>(cs.maxm + 1, 0));
        for (int i = 0; i < N; i++) {
            std::vector<std::int64_t> row = oracle_pairs(cs.x, N, cs.maxm, cs.eps, i, i + 1);
            for (int m = 1; m <= cs.maxm; m++)
                row[m] += cs.upto.back()[m];
            cs.upto.push_back(row);
        }
    }
    return all;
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

/* Splits of every case into 1, 2, 3 and 17 ranges under the settings of
 * set: each range against the oracle, the sums against the whole. */
void expectsplits(const std::vector<Case> &all, const fkcsettings &set, const std::string &name)
{
    for (const Case &cs : all) {
        int n = static_cast<int>(cs.x.size()), N = n - cs.remove;
        ownedwork w(set);
        fkccounts whole;
        ASSERT_TRUE(fkccount(w, cs.x.data(), n, cs.maxm, cs.remove, cs.eps, &whole));
        for (int parts : {1, 2, 3, 17}) {
            std::string what = name + " n=" + std::to_string(n) + " maxm=" + std::to_string(cs.maxm) +
                               " eps=" + std::to_string(cs.eps) + " parts=" + std::to_string(parts);
            std::vector<int> c = cuts(static_cast<std::uint64_t>(n * 31 + parts), N, parts);
            std::int64_t sum[MAXDIM + 2] = {};
            for (int p = 0; p < parts; p++) {
                std::int64_t t[MAXDIM + 2];
                std::fill(t, t + MAXDIM + 2, -1);
                ASSERT_TRUE(fkcrows(w, cs.x.data(), n, cs.maxm, cs.remove, cs.eps, c[p], c[p + 1], t)) << what;
                for (int m = 1; m <= cs.maxm; m++) {
                    EXPECT_EQ(t[m], cs.upto[c[p + 1]][m] - cs.upto[c[p]][m])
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

} // namespace

TEST(Rows, SplitsAddUpToTheWhole)
{
    std::vector<Case> all = cases();
    for (const fkcsettings &set : {fkcsettings{}, shape(7, 3, 1, 3), shape(3, 1, 1, 0)})
        expectsplits(all, set, "tilerows=" + std::to_string(set.tilerows));
}

TEST(RowKernels, EveryKernelSetAddsUp)
{
    int count;
    const kernels *const *sets = allkernels(&count);
    std::vector<Case> all = cases();
    for (int s = 0; s < count; s++)
        for (int threads : {1, 3})
            expectsplits(all, shape(40, 70, 1, threads, sets[s]),
                         std::string(sets[s]->name) + " threads=" + std::to_string(threads));
}
