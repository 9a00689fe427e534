/* The statistic from the integer counts: against exact rational values at
 * every radius, NaN where the exact variance is zero, and cstat's own bits
 * at ordinary radii.
 *
 * The expected W were printed by tests/support/exact_stat.py, which
 * rebuilds the seeded series, counts them by brute force and evaluates the
 * statistic from the counts as fractions; the counts are in the tables
 * too, and are checked here against this file's own brute-force count. */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "../../corr/fkc.h"
#include "../../stat/cstat.h"
#include "../../stat/wide.h"
#include "../support/capture.h"
#include "../support/hooks.h"
#include "../support/seeded.h"

static const double nan_ = std::numeric_limits<double>::quiet_NaN();

/* Every pair i < j < N of the first N = n - M + 1 points compared
 * coordinate by coordinate; each point counts itself. */
static fkccounts bruteforce(const std::vector<double> &x, int M, double eps)
{
    fkccounts c{};
    int n = static_cast<int>(x.size());
    c.N = n - M + 1;
    c.maxm = M;
    std::uint64_t s2 = 0;
    for (int i = 0; i < c.N; i++) {
        std::int64_t g = 1;
        for (int j = 0; j < c.N; j++)
            g += j != i && std::fabs(x[i] - x[j]) <= eps;
        c.s1 += g;
        s2 += static_cast<std::uint64_t>(g * g);
    }
    c.s2 = static_cast<double>(s2);
    c.s2lo = s2;
    c.t[1] = (c.s1 - c.N) / 2;
    for (int i = 0; i < c.N; i++)
        for (int j = i + 1; j < c.N; j++)
            for (int m = 1; m <= M && std::fabs(x[i + m - 1] - x[j + m - 1]) <= eps; m++)
                c.t[m] += m > 1;
    return c;
}

static std::vector<double> makeseries(const std::string &kind, std::uint64_t seed, int n)
{
    if (kind == "normal")
        return normalseries(seed, n);
    if (kind == "tied")
        return tiedseries(seed, n);
    std::vector<double> x(static_cast<std::size_t>(n));
    if (kind == "flat") { /* n - 4 zeros, then 0.5, 10, 20, 30 */
        const double last[] = {0.5, 10, 20, 30};
        for (int i = 0; i < 4; i++)
            x[static_cast<std::size_t>(n - 4 + i)] = last[i];
    } else { /* pairs: 0, 0, 10, 10, 20, 20, ... */
        for (int i = 0; i < n; i++)
            x[static_cast<std::size_t>(i)] = 10.0 * (i / 2);
    }
    return x;
}

/* bdsstat(c, m), checked against the same dimension of bdsstats, which
 * forms every dimension at once: the same bits. */
static bdsterms stat(const fkccounts &c, int m)
{
    bdsterms b = bdsstat(&c, m);
    if (m >= 2 && m <= MAXDIM) {
        bdsterms all[MAXDIM + 1];
        bdsstats(&c, m, all);
        EXPECT_TRUE(samedouble(all[m].w, b.w) && samedouble(all[m].raw, b.raw) && samedouble(all[m].se, b.se))
            << "bdsstats differs at m=" << m;
    }
    return b;
}

/* W within 1e-9 of the exact value, or NaN exactly where that is; and
 * always w = raw / se as doubles. */
static void expectexact(const fkccounts &c, int m, double want, const std::string &what)
{
    bdsterms b = stat(c, m);
    EXPECT_TRUE(samedouble(b.w, b.raw / b.se)) << what << " m=" << m;
    if (std::isnan(want)) {
        EXPECT_TRUE(std::isnan(b.w)) << what << " m=" << m << ": " << b.w;
        return;
    }
    EXPECT_LE(std::fabs(b.w - want), 1e-9 * std::fabs(want)) << what << " m=" << m << ": " << b.w << " vs " << want;
}

struct SeriesCase {
    const char *kind;
    std::uint64_t seed;
    int n, M;
    double eps;
    std::int64_t s1, s2;
    std::vector<std::int64_t> t; /* t[2] ... t[M] */
    std::vector<double> w;       /* W(2) ... W(M) */
};

/* Normal series have a standard deviation near 1: radii of 0.5 ... 2, then
 * 4 ... 7 standard deviations, where 1 - C(1) falls to 6e-3 ... 2e-6 (or
 * to 0: every pair close, C(m) = 1, 0 / 0).  Tied series at eps = 0: K
 * close to C(1)^2.  flat: every measured pair close, C(1) = K = 1, but
 * C(m) < 1 from m = 3.  pairs: K = 0. */
static const std::vector<SeriesCase> seriescases = {
    {"normal", 21, 300, 5, 0.5, 23726, 2134324, {3064, 822, 218, 51}, {-1.8646106472740842e+0, -8.2985676317016605e-1,
        -7.0720088690650697e-1, -2.0760267287398966e+0}},
    {"normal", 22, 500, 4, 1.0, 126861, 35799853, {32333, 16456, 8202}, {-1.7948372937723287e-1, -4.1483775792104779e-1,
        -1.0084592254337554e+0}},
    {"normal", 23, 400, 8, 2.0, 130501, 44670807, {54821, 46272, 39076, 32933, 27633, 23295, 19586},
        {-7.0893896902059503e-1, -4.0027906827918759e-1, -2.4499670268441177e-1, -2.8804175835092123e-1,
        -4.8992611435789240e-1, -4.3937241777620594e-1, -4.7074723887979351e-1}},
    {"tied", 24, 300, 5, 1.0, 41794, 6032510, {9876, 4665, 2207, 1030}, {7.0317487514799252e-1, -9.2056197100542052e-1,
        -1.0927537295111040e+0, -2.2158627198401605e+0}},
    {"tied", 4, 274, 10, 0.0, 8071, 252763, {420, 45, 2, 0, 0, 0, 0, 0, 0}, {-5.2096118425764035e+3,
        -4.8409544485448082e+3, -2.4705469187645361e+4, -2.6741611921837432e+4, -1.9749856264312183e+4,
        -1.5354003468335634e+4, -1.2378708678016374e+4, -1.0254660696623587e+4, -8.6758285306756906e+3}},
    {"normal", 3, 1000, 5, 4.0, 985840, 976503730, {489352, 486310, 483277, 480258}, {-5.4672959030911221e-2,
        1.2628259877585041e-1, 4.7712374602476147e-2, -2.6537973293966454e-2}},
    {"normal", 3, 1000, 5, 5.0, 991086, 986276364, {494580, 494117, 493654, 493190}, {-1.7286077468101427e-1,
        1.2258324622957401e-1, 1.4673810528622277e-1, 4.6446192058597065e-2}},
    {"normal", 1, 1000, 5, 6.0, 991998, 988012170, {495492, 495483, 495474, 495465}, {-7.1545247674606627e-2,
        -9.5989183976811284e-2, -1.1473040717245522e-1, -1.3062789547211033e-1}},
    {"normal", 2, 1000, 5, 6.0, 992016, 988047936, {495510, 495510, 495510, 495510}, {nan_, nan_, nan_, nan_}},
    {"normal", 3, 500, 5, 6.0, 245948, 121957546, {122692, 122658, 122624, 122590}, {-1.0478662514821048e-1,
        -1.4061186078264755e-1, -1.6809420301256197e-1, -1.9141883218978569e-1}},
    {"normal", 3, 1000, 5, 7.0, 992008, 988032020, {495502, 495498, 495494, 495490}, {-8.4865623240876805e-2,
        -1.1385979413015242e-1, -1.3608921559726864e-1, -1.5494522164282626e-1}},
    {"normal", 3, 500, 8, 7.0, 243047, 119821187, {121276, 121275, 121274, 121273, 121272, 121271, 121270},
        {-1.1101801655587259e+1, -1.4894711781508964e+1, -1.7802683511095663e+1, -2.0269358248220745e+1,
        -2.2454993187863718e+1, -2.4440157440859731e+1, -2.6272524247798219e+1}},
    {"normal", 1, 1000, 5, 7.0, 992016, 988047936, {495510, 495510, 495510, 495510}, {nan_, nan_, nan_, nan_}},
    {"tied", 25, 400, 5, 3.5, 153072, 59296752, {74524, 72695, 70890, 69112}, {8.3543630349826303e-1,
        -9.3841667872843697e-1, -1.7149494621080558e+0, -2.1802151719559737e+0}},
    {"flat", 0, 44, 5, 1.0, 1600, 64000, {780, 741, 703, 666}, {nan_, nan_, nan_, nan_}},
    {"pairs", 0, 200, 4, 1.0, 393, 785, {0, 0, 0}, {-7.0178344238090998e+0, -3.5089172119045499e+0,
        -2.3392781412696999e+0}},
};

TEST(Bdsstat, SeriesAgainstExactValues)
{
    for (const SeriesCase &sc : seriescases) {
        fkccounts c = bruteforce(makeseries(sc.kind, sc.seed, sc.n), sc.M, sc.eps);
        std::string what = std::string(sc.kind) + " seed " + std::to_string(sc.seed) + " n=" + std::to_string(sc.n) +
                           " eps=" + std::to_string(sc.eps);
        ASSERT_EQ(c.s1, sc.s1) << what;
        ASSERT_EQ(c.s2lo, static_cast<std::uint64_t>(sc.s2)) << what;
        for (int m = 2; m <= sc.M; m++) {
            ASSERT_EQ(c.t[m], sc.t[static_cast<std::size_t>(m - 2)]) << what << " m=" << m;
            expectexact(c, m, sc.w[static_cast<std::size_t>(m - 2)], what);
        }
    }
}

struct CountCase {
    const char *what;
    int N;
    std::int64_t s1;
    std::uint64_t s2hi, s2lo;
    std::vector<std::int64_t> t;
    std::vector<double> w;
};

/* Counts of stated neighbour counts, beyond the sizes brute force
 * reaches: S2 above 2^64; C(1) = 2e-12, whose 2m-th power underflows;
 * K < C(1)^2 with 1 - C(1) = 7e-7. */
static const std::vector<CountCase> countcases = {
    {"one pair in 10^6", 1000000, 1000002, 0u, 1000006u, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {-5.0000000000000000e+2, -2.5000000000000000e+2, -1.6666666666666667e+2, -1.2500000000000000e+2,
        -1.0000000000000000e+2, -8.3333333333333333e+1, -7.1428571428571429e+1, -6.2500000000000000e+1,
        -5.5555555555555556e+1, -5.0000000000000000e+1, -4.5454545454545455e+1, -4.1666666666666667e+1,
        -3.8461538461538462e+1, -3.5714285714285714e+1, -3.3333333333333333e+1}},
    {"five far pairs in 3e6", 3000000, 8999999999990, 1u, 8553255926230448394u, {4499998499990, 4499998499985,
        4499998499980, 4499998499975, 4499998499970}, {-8.6602540378443865e+2, -1.1618950038630857e+3,
        -1.3887301496608846e+3, -1.5811388300877033e+3, -1.7516226243686167e+3}},
    {"every point far from two", 3000001, 8999999999999, 1u, 8553246926287448385u, {4499995499991, 4499992499983,
        4499989499975, 4499986499967, 4499983499959}, {-7.7942305104500427e+3, -7.7459734055920994e+3,
        -7.6380269715537520e+3, -7.5894817741780178e+3, -7.5903842653952822e+3}},
};

TEST(Bdsstat, CountsAgainstExactValues)
{
    for (const CountCase &cc : countcases) {
        fkccounts c{};
        c.N = cc.N;
        c.maxm = static_cast<int>(cc.t.size()) + 1;
        c.s1 = cc.s1;
        c.s2hi = cc.s2hi;
        c.s2lo = cc.s2lo;
        c.s2 = static_cast<double>(cc.s2hi) * 0x1p64 + static_cast<double>(cc.s2lo);
        c.t[1] = (c.s1 - c.N) / 2;
        for (int m = 2; m <= c.maxm; m++)
            c.t[m] = cc.t[static_cast<std::size_t>(m - 2)];
        for (int m = 2; m <= c.maxm; m++)
            expectexact(c, m, cc.w[static_cast<std::size_t>(m - 2)], cc.what);
    }
}

/* At ordinary radii the module's own numbers, bit for bit: cstat of the
 * integrals that fkc forms, and the two terms it divides. */
TEST(Bdsstat, OrdinaryRadiiKeepCstatBits)
{
    ownedwork w;
    struct Case {
        bool tied;
        std::uint64_t seed;
        int n, M;
    } cases[] = {{false, 31, 80, 16}, {false, 32, 400, 16}, {false, 33, 1200, 8}, {true, 34, 300, 16}};
    for (const Case &cs : cases)
        for (double eps : {0.5, 1.0, 1.5, 2.0}) {
            std::vector<double> x = cs.tied ? tiedseries(cs.seed, cs.n) : normalseries(cs.seed, cs.n);
            fkccounts c = bruteforce(x, cs.M, eps);
            double k, cm[MAXDIM + 1];
            fkc(w, x.data(), cs.n, &k, cm, cs.M, cs.M - 1, eps);
            for (int m = 2; m <= cs.M; m++) {
                bdsterms b = stat(c, m);
                EXPECT_TRUE(samedouble(b.w, cstat(cm[1], cm[m], k, m, c.N)))
                    << "seed " << cs.seed << " eps=" << eps << " m=" << m;
                EXPECT_TRUE(samedouble(b.raw, cm[m] - ipow(cm[1], m))) << "seed " << cs.seed << " eps=" << eps;
                EXPECT_TRUE(samedouble(b.w, b.raw / b.se)) << "seed " << cs.seed << " eps=" << eps << " m=" << m;
            }
        }
}

/* Every measured pair close: the variance is 0 and so is C(m) - C(1)^m at
 * m = 2, while from m = 3 the documented order divides C(m) - 1 < 0 by 0. */
TEST(Bdsstat, ZeroVarianceIsNaN)
{
    std::vector<double> x = makeseries("flat", 0, 44);
    fkccounts c = bruteforce(x, 5, 1.0);
    for (int m = 2; m <= 5; m++) {
        double P = c.N * (c.N - 1.0), cm = 2.0 * static_cast<double>(c.t[m]) / P;
        double far = (2.0 * static_cast<double>(c.t[m]) - P) / P; /* C(m) - 1 rounded once */
        bdsterms b = stat(c, m);
        EXPECT_TRUE(std::isnan(b.w)) << m;
        EXPECT_TRUE(std::isnan(b.se)) << m;
        EXPECT_NEAR(b.raw, far, 1e-15 * std::fabs(far)) << m;
        if (m > 2) {
            EXPECT_EQ(cstat(1, cm, 1, m, c.N), -std::numeric_limits<double>::infinity()) << m;
        }
    }
}

/* Counts that no series gives, sizes without a statistic and dimensions
 * outside the counted ones: NaN throughout, nothing read beyond t[maxm]. */
TEST(Bdsstat, BadCountsAndDimensionsGiveNaN)
{
    fkccounts good = bruteforce(normalseries(41, 60), 4, 1.0);
    ASSERT_FALSE(std::isnan(bdsstat(&good, 4).w));
    struct Case {
        const char *what;
        void (*spoil)(fkccounts *);
        int m;
    } cases[] = {
        {"m = 1", [](fkccounts *) {}, 1},
        {"m above maxm", [](fkccounts *) {}, 5},
        {"m above 16", [](fkccounts *c) { c->maxm = 40; }, 17},
        {"dimensions counted beyond 16", [](fkccounts *c) { c->maxm = 40; }, 4},
        {"N = 2", [](fkccounts *c) { c->N = 2; }, 2},
        {"S1 < N", [](fkccounts *c) { c->s1 = c->N - 1; }, 2},
        {"S1 - N above N (N - 1)", [](fkccounts *c) { c->s1 = c->N * c->N + 1; }, 2},
        {"t[m] < 0", [](fkccounts *c) { c->t[3] = -1; }, 3},
        {"t[m] above the close pairs", [](fkccounts *c) { c->t[3] = c->t[1] + 1; }, 3},
        {"S2 below N + 3 (S1 - N)", [](fkccounts *c) { c->s2lo = 0; }, 2},
        {"S2 beyond 2^64", [](fkccounts *c) { c->s2hi = 1; }, 2},
    };
    for (const Case &cs : cases) {
        fkccounts c = good;
        cs.spoil(&c);
        bdsterms b = stat(c, cs.m);
        EXPECT_TRUE(std::isnan(b.w) && std::isnan(b.raw) && std::isnan(b.se)) << cs.what;
    }
}

/* The wide integers against products worked out apart from them. */
TEST(Wide, ProductsAndQuotients)
{
    const std::uint64_t top = ~0ull;
    /* (2^64 - 1)^2 = (2^64 - 2) 2^64 + 1, and back by the quotient */
    wide sq = times(widen(top), widen(top));
    EXPECT_EQ(compare(sq, widen(1, top - 1)), 0);
    EXPECT_EQ(quotient(sq, widen(top)), 0x1p64);
    /* a borrow through every limb of the low word */
    EXPECT_EQ(compare(minus(widen(0, 1), widen(1)), widen(top)), 0);
    EXPECT_EQ(compare(widen(top), widen(0, 1)), -1);
    /* P^16 for the largest N, P = N (N - 1): under 2^992, and the same by
     * halves as by one factor at a time */
    std::uint64_t P = 2147483647ull * 2147483646ull;
    wide eight = widen(1), fifteen;
    for (int i = 0; i < 8; i++)
        eight = times(eight, widen(P));
    wide sixteen = eight;
    for (int i = 8; i < 16; i++) {
        fifteen = sixteen;
        sixteen = times(sixteen, widen(P));
    }
    EXPECT_EQ(compare(times(eight, eight), sixteen), 0);
    EXPECT_EQ(toplimb(sixteen), 30);
    EXPECT_NEAR(quotient(sixteen, fifteen) / static_cast<double>(P), 1.0, 1e-15);
}
