/* The counts of ranges of rows of the pair triangle: any split of the rows
 * adds up to the counts of the whole, on every kernel set and thread
 * count, and t(1) to (S1 - N) / 2. */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../corr/fkc.h"
#include "../corr/kernels.h"
#include "hooks.h"
#include "series.h"

namespace {

// The cuts must not decrease. 0 and N are left out because expectsplit supplies both ends.
struct Case {
    std::string name;
    std::vector<double> x;
    int M;
    double eps;
    std::vector<int> cuts; /* inner cuts of [0, N) */
};

// Only the values 0 to 3 occur, so even eps = 0 finds many close pairs.
std::vector<double> ties(int n)
{
    Rng r(5);
    std::vector<double> x(n);
    for (double &v : x)
        v = r.below(4);
    return x;
}

// Counts the whole once, then each range with the same workspace and settings, and compares the
// sums dimension by dimension.
void expectsplit(const Case &c, const fkcsettings &set, const std::string &what)
{
    ownedwork w(set);
    int n = static_cast<int>(c.x.size()), N = n - c.M + 1;
    fkccounts whole;
    ASSERT_TRUE(fkccount(w, c.x.data(), n, c.M, c.M - 1, c.eps, &whole));
    std::vector<std::int64_t> sum(c.M + 1, 0);
    std::vector<int> cuts = c.cuts;
    // N closes the last range. For the smallest case N = 7 - 5 + 1 = 3, so the cuts 0, 1, 2, 2
    // give [0,0), [0,1), [1,2), [2,2) and [2,3), two of them empty.
    cuts.push_back(N);
    int r0 = 0;
    for (int r1 : cuts) {
        std::int64_t t[MAXDIM + 1];
        ASSERT_TRUE(fkcrows(w, c.x.data(), n, c.M, c.M - 1, c.eps, r0, r1, t));
        for (int m = 1; m <= c.M; m++)
            sum[m] += t[m];
        r0 = r1;
    }
    // s1 counts each close pair in both orders and each point with itself, whereas the rows count
    // a pair once. With N = 3 and two close pairs, s1 is 3 + 4 = 7 and (7 - 3) / 2 = 2.
    EXPECT_EQ(sum[1], (whole.s1 - N) / 2) << what;
    for (int m = 2; m <= c.M; m++)
        EXPECT_EQ(sum[m], whole.t[m]) << what << " m=" << m;
}

} // namespace

TEST(RowKernels, EveryKernelSetAddsUp)
{
    // The cuts mix long ranges with very short ones: 700 to 701 is a single row, and 2990 leaves 6
    // of the 2996 rows for the last range.
    const Case cases[] = {
        {"normal", normalseries(21, 3000), 5, 1.0, {1, 700, 701, 2990}},
        {"ties at eps = 0", ties(600), 4, 0.0, {100, 101, 300}},
        {"smallest n", {0.3, 1.2, 0.9, 0.1, 2.0, 1.1, 0.8}, 5, 0.9, {0, 1, 2, 2}},
        {"sixteen dimensions", normalseries(22, 500), 16, 2.0, {17, 250}},
    };
    int count;
    const kernels *const *sets = allkernels(&count);
    for (const Case &c : cases)
        for (int s = 0; s < count; s++)
            for (int threads : {1, 3})
                expectsplit(c, shape(40, 70, 1, threads, sets[s]),
                            c.name + " " + sets[s]->name + " threads=" + std::to_string(threads));
}
