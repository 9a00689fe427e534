/* The rows of the pair grid as the sweep makes them, and the tail masks. */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "../../corr/fkc.h"
#include "../support/hooks.h"
#include "../support/seeded.h"

static std::vector<std::uint16_t> readrow(const std::vector<double> &x, double eps, int i, int m)
{
    ownedwork w;
    std::vector<std::uint16_t> row(x.size() / 15 + 2);
    row.resize(static_cast<std::size_t>(gridrow(w, x.data(), static_cast<int>(x.size()), eps, i, m, row.data())));
    return row;
}

static bool pairbit(const std::vector<double> &x, double eps, int i, int j, int m)
{
    std::vector<std::uint16_t> row = readrow(x, eps, i, m);
    int p = j - i - 1;
    EXPECT_LT(p / 15, static_cast<int>(row.size()));
    return rowbit(row.data(), p);
}

TEST(Grid, LayoutOfSixteen)
{
    /* only 0, 1 and 15 share a value */
    std::vector<double> x(16);
    for (int i = 0; i < 16; i++)
        x[i] = 10.0 * i;
    x[1] = x[15] = 0;
    std::vector<std::uint16_t> row0 = readrow(x, 0.5, 0, 1);
    ASSERT_EQ(row0.size(), 2u);
    EXPECT_EQ(row0[0], 0x4001); /* (0, 1) in bit 14, (0, 15) in bit 0 */
    EXPECT_EQ(row0[1], 0);      /* the word with no pair */
    std::vector<std::uint16_t> row1 = readrow(x, 0.5, 1, 1);
    ASSERT_EQ(row1.size(), 1u);
    EXPECT_EQ(row1[0], 1 << 1); /* (1, 15): position 13 */
    for (int i = 2; i < 16; i++) {
        std::vector<std::uint16_t> row = readrow(x, 0.5, i, 1);
        EXPECT_EQ(row.size(), 1u);
        EXPECT_EQ(row[0], 0);
    }
    EXPECT_EQ(readrow(x, 0.5, 16, 1).size(), 0u);
}

TEST(Grid, TailMasks)
{
    struct Case {
        int i, n, remove, last, second;
    } cases[] = {
        /* n = 20, remove = 3: rows 15 and 16 have one word each */
        {15, 20, 3, 0xFFFF & ~(1 << 13 | 1 << 12 | 1 << 11), 0xFFFF},
        {16, 20, 3, 0xFFFF & ~(1 << 14 | 1 << 13 | 1 << 12), 0xFFFF},
        {0, 20, 3, 0xFFFF & ~(1 << 13 | 1 << 12 | 1 << 11), 0xFFFF}, /* row 0's last word: pairs 15 ... 18 */
        /* a row whose pair count is a multiple of 15, remove = 15 */
        {0, 31, 15, 0xFFFF, 0x8000},
        /* the removed pairs straddle two words */
        {0, 23, 10, 0xFFFF & ~(0x7F << 8), 0xFFFF & ~0x7},
        /* remove = 0 keeps every pair */
        {7, 40, 0, 0xFFFF, 0xFFFF},
    };
    for (const Case &cs : cases) {
        int mask[2];
        genmask(cs.i, cs.n, 15, cs.remove, mask);
        EXPECT_EQ(mask[0], cs.last) << "row " << cs.i << " of " << cs.n;
        EXPECT_EQ(mask[1], cs.second) << "row " << cs.i << " of " << cs.n;
    }
}

/* Row i of dimension m holds the bit of (i, j), i < j <= n - m, set exactly
 * when the m-histories of i and j are within eps in every coordinate; the
 * pair (i, n - 1) is 0 from dimension 2 on.  The cases take rows from the
 * ranks (ties, eps = 0, rows longer than one tile) and the rows filled from
 * the series that infinities and a negative eps take. */
TEST(Grid, BitsMeanHistoriesWithinEps)
{
    const double inf = HUGE_VAL;
    struct Case {
        bool tied;
        int n;
        double eps;
        std::vector<int> dims;
    } cases[] = {
        {false, 30, 0.4, {1, 2, 3, 7}},   {true, 53, 0.5, {1, 2, 3, 7}},   {false, 76, 0.05, {1, 2, 5}},
        {true, 99, 0.0, {1, 2, 4}},       {false, 145, 1.0, {2, 16}},      {false, 1500, 0.4, {1, 3}},
        {false, 1500, 0.02, {1, 2}},      {false, 60, -1.0, {1, 2}},       {false, 60, inf, {1, 3}},
    };
    for (const Case &cs : cases) {
        int n = cs.n;
        std::vector<double> x = cs.tied ? tiedseries(n, n) : normalseries(n, n);
        if (cs.eps == inf) {
            x[5] = x[6] = inf;
            x[20] = -inf;
        }
        for (int m : cs.dims) {
            for (int i = 0; i + m <= n; i++)
                ASSERT_EQ(rowdiffers(x.data(), n, cs.eps, i, m, readrow(x, cs.eps, i, m).data()), "");
            if (m >= 2) {
                for (int i = 0; i <= n - 3; i++)
                    EXPECT_FALSE(pairbit(x, cs.eps, i, n - 1, m));
            }
        }
    }
}

/* Direct calls with remove above maxm - 1, and N <= 0: the counts follow
 * the definitions over the first N points. */
TEST(Grid, CountsWithLargerRemove)
{
    std::vector<double> x = tiedseries(11, 70);
    double k, c[8];
    ownedwork w;
    fkc(w, x.data(), 70, &k, c, 3, 10, 0.5);
    int N = 60;
    long pairs = 0;
    for (int i = 0; i < N; i++)
        for (int j = i + 1; j < N; j++)
            pairs += std::fabs(x[i] - x[j]) <= 0.5 && std::fabs(x[i + 1] - x[j + 1]) <= 0.5 &&
                     std::fabs(x[i + 2] - x[j + 2]) <= 0.5;
    EXPECT_EQ(c[3], 2.0 * pairs / (N * (N - 1.0)));
}
