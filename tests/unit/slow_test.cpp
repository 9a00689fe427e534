/* The reference routine against fkc and the definition oracle, its progress
 * lines, and the two routines called in any order. */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "../../corr/fkc.h"
#include "../support/capture.h"
#include "../support/hooks.h"
#include "../support/oracle.h"
#include "../support/seeded.h"

struct Result {
    double k;
    std::vector<double> c;
};

static Result runfast(workspace *w, const std::vector<double> &x, int maxm, int remove, double eps)
{
    Result r{0, std::vector<double>(maxm + 2, -7.0)};
    fkc(w, x.data(), static_cast<int>(x.size()), &r.k, r.c.data(), maxm, remove, eps);
    return r;
}

static Result runslow(workspace *w, const std::vector<double> &x, int maxm, int remove, double eps, std::string *out = nullptr)
{
    Result r{0, std::vector<double>(maxm + 2, -7.0)};
    std::string text = capture([&] { fkc_slow(w, x.data(), static_cast<int>(x.size()), &r.k, r.c.data(), maxm, remove, eps); });
    if (out)
        *out = text;
    return r;
}

static void expectequal(const Result &got, const Integrals &want, int maxm, const char *what)
{
    EXPECT_TRUE(samedouble(got.k, want.k)) << what << " K " << got.k << " vs " << want.k;
    for (int m = 1; m <= maxm; m++)
        EXPECT_TRUE(samedouble(got.c[m], want.c[m])) << what << " C(" << m << ") " << got.c[m] << " vs " << want.c[m];
}

static void expectequal(const Result &got, const Result &want, int maxm, const char *what)
{
    expectequal(got, Integrals{want.k, want.c}, maxm, what);
}

TEST(Slow, AgreesWithFastAndOracle)
{
    ownedwork w;
    Rng pick(3);
    for (int trial = 0; trial < 60; trial++) {
        int n = trial < 8 ? trial + 1 : 2 + pick.below(220);
        std::vector<double> x = trial % 3 ? normalseries(trial, n) : tiedseries(trial, n);
        int maxm = 1 + pick.below(16);
        if (maxm > n + 1)
            maxm = n + 1;
        int remove = maxm - 1 + (trial % 4 == 0 ? pick.below(16 - maxm + 1) : 0);
        const double radii[] = {0.0, -1.0, 0.5, 0.25, 1.0, 3.0};
        double eps = radii[pick.below(6)];
        Integrals want = oracle_integrals(x, maxm, remove, eps);
        Result slow = runslow(w, x, maxm, remove, eps);
        expectequal(slow, want, maxm, "slow");
        expectequal(slow, runfast(w, x, maxm, remove, eps), maxm, "slow vs fast");
        EXPECT_EQ(slow.c[0], -7.0);
        EXPECT_EQ(slow.c[maxm + 1], -7.0);
    }
    freeall(w);
}

/* Every measured point counts itself: a radius that admits no pair, or a
 * value that is not a number, leaves C(1), K and C(m) at 0 (the fractions
 * of pairs of distinct points), not at values fixed by N alone. */
TEST(Slow, PointsCountThemselvesWhateverEps)
{
    ownedwork w;
    const double nan_ = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        std::vector<double> x;
        double eps, c1, k;
    } cases[] = {
        {normalseries(1, 200), -1.0, 0, 0},
        {normalseries(2, 200), nan_, 0, 0},
        {{nan_, nan_, nan_, nan_, nan_, nan_}, 1.0, 0, 0},
        /* one NaN among four equal values: 12 of the 20 ordered pairs of
         * the five measured points are close; K counts 4 * 3 * 2 triples of
         * 5 * 4 * 3 */
        {{2, 2, nan_, 2, 2, 7, 7}, 0.5, 12.0 / 20, 24.0 / 60},
    };
    for (const Case &cs : cases) {
        Result fast = runfast(w, cs.x, 3, 2, cs.eps);
        EXPECT_EQ(fast.c[1], cs.c1) << "eps " << cs.eps;
        EXPECT_EQ(fast.k, cs.k) << "eps " << cs.eps;
        if (cs.c1 == 0) {
            EXPECT_EQ(fast.c[2], 0.0);
            EXPECT_EQ(fast.c[3], 0.0);
        }
        expectequal(fast, oracle_integrals(cs.x, 3, 2, cs.eps), 3, "fast vs oracle");
        /* the reference routine's norms and distances pass over NaN
         * coordinates, so it is held to the others on numbers only */
        if (std::all_of(cs.x.begin(), cs.x.end(), [](double v) { return std::isfinite(v); }))
            expectequal(runslow(w, cs.x, 3, 2, cs.eps), fast, 3, "slow vs fast");
    }
    freeall(w);
}

/* The origin holds no more than the norms need: dimensions past fifty. */
TEST(Slow, DimensionsBeyondFifty)
{
    ownedwork w;
    std::vector<double> x = tiedseries(4, 70);
    Result slow = runslow(w, x, 55, 54, 1.0);
    expectequal(slow, oracle_integrals(x, 55, 54, 1.0), 55, "maxm 55");
    freeall(w);
}

static std::string block(int histories)
{
    std::string s = "sort on\nstart search\n";
    for (int p = 0; p < histories - 1; p += 100)
        s += std::to_string(p) + "\n";
    return s + "count = ";
}

TEST(Slow, ProgressLines)
{
    ownedwork w;
    std::string out;
    runslow(w, normalseries(1, 30), 1, 0, 0.5, &out);
    EXPECT_EQ(out, "");

    /* n = 4: dimensions 4 and 5 hold one history and none */
    runslow(w, {1, 1, 1, 1}, 5, 0, 0.5, &out);
    EXPECT_EQ(out, block(3) + "3\n" + block(2) + "1\n" + block(1) + "0\n" + block(0) + "0\n");

    /* 101 histories print position 0 alone, 102 print 0 and 100 */
    runslow(w, normalseries(2, 102), 2, 1, -1.0, &out);
    EXPECT_EQ(out, "sort on\nstart search\n0\ncount = 0\n");
    runslow(w, normalseries(2, 103), 2, 1, -1.0, &out);
    EXPECT_EQ(out, "sort on\nstart search\n0\n100\ncount = 0\n");
    freeall(w);
}

/* Either routine may come first, after a release or a change of length. */
TEST(Slow, InterleavedWithFast)
{
    ownedwork w;
    struct Step {
        bool slow;
        int n;
        bool release;
    } steps[] = {{true, 80, false}, {false, 80, false}, {false, 120, false}, {true, 60, false},
                 {false, 120, true}, {true, 140, false}, {false, 140, false}, {true, 140, true},
                 {false, 30, false}, {true, 200, false}, {false, 30, false}};
    for (const Step &st : steps) {
        std::vector<double> x = normalseries(st.n, st.n);
        Result got = st.slow ? runslow(w, x, 4, 3, 0.6) : runfast(w, x, 4, 3, 0.6);
        expectequal(got, oracle_integrals(x, 4, 3, 0.6), 4, st.slow ? "slow" : "fast");
        if (st.release)
            freeall(w);
    }
    freeall(w);
}
