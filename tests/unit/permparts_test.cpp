/* The reorderings of the permutation p-values taken in parts: the counts
 * of consecutive runs of reorderings add up to those of the whole run. */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "../../stat/bds.h"
#include "../../stat/permute.h"
#include "../support/seeded.h"

namespace {

struct Case {
    int n, M;
    std::vector<double> eps;
    std::int64_t B;
    std::vector<std::int64_t> cuts; /* the first reordering of each part after the first */
};

std::vector<double> ownw(const std::vector<double> &x, int M, const std::vector<double> &eps)
{
    workspace *w = workspace_new(nullptr);
    std::vector<double> out;
    bdsout v;
    for (double e : eps) {
        bdsrun(w, x.data(), static_cast<int>(x.size()), M, e, &v);
        for (int m = 2; m <= M; m++)
            out.push_back(v.w[m]);
    }
    workspace_free(w);
    return out;
}

} // namespace

TEST(Permute, PartsAddUpToTheWholeRun)
{
    const Case cases[] = {
        {40, 3, {0.5, 1.0}, 9, {1, 4, 8}},
        {200, 5, {1.2}, 12, {6}},
        {7, 5, {0.0, 0.8}, 5, {1, 2, 3, 4}}, /* the smallest series, ties at eps = 0 */
    };
    for (const Case &c : cases) {
        std::vector<double> x = normalseries(300 + c.n, c.n);
        if (c.n == 7)
            x = {1, 2, 1, 3, 2, 1, 2};
        std::vector<double> w = ownw(x, c.M, c.eps);
        permjob whole{x.data(), c.n, c.M, c.eps.data(), static_cast<int>(c.eps.size()), w.data(), c.B, 77, 0,
                      nullptr, {}};
        std::vector<double> perm;
        ASSERT_TRUE(permpvalues(whole, &perm));

        std::vector<std::int64_t> total(w.size(), 0);
        std::vector<std::int64_t> cuts = c.cuts;
        cuts.push_back(c.B);
        std::int64_t first = 0;
        for (std::int64_t end : cuts) {
            std::vector<double> y = x;
            std::uint64_t at = reorder(y.data(), c.n, 77, 0, first);
            permjob part = whole;
            part.x = y.data();
            part.B = end - first;
            part.threads = 1;
            std::vector<std::int64_t> hits;
            ASSERT_TRUE(permhits(part, at, &hits));
            for (std::size_t k = 0; k < hits.size(); k++)
                total[k] += hits[k];
            first = end;
        }
        for (std::size_t k = 0; k < w.size(); k++) {
            double p = permp(total[k], c.B, w[k]);
            EXPECT_EQ(std::memcmp(&p, &perm[k], sizeof p), 0) << "n=" << c.n << " cell " << k;
        }
    }
}

/* Reordering b made at once equals the reorderings made one at a time. */
TEST(Permute, ReorderingsInStepsEqualOneCall)
{
    std::vector<double> x = normalseries(9, 50), y = x, z = x;
    std::uint64_t at = 0;
    for (int b = 0; b < 6; b++)
        at = reorder(y.data(), 50, 5, at, 1);
    EXPECT_EQ(reorder(z.data(), 50, 5, 0, 6), at);
    EXPECT_EQ(y, z);
    EXPECT_NE(y, x);
    std::vector<double> a = y, b = x;
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    EXPECT_EQ(a, b);
}
