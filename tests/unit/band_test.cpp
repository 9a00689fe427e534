/* The band sweep on any number of threads, any tile shape and every kernel
 * set: the same integrals, bit for bit, as the definition oracle and the
 * reference routine; and the rows of dimension 1 from bucketed ranks. */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "../../corr/band.h"
#include "../../corr/fkc.h"
#include "../../corr/kernels.h"
#include "../../corr/threads.h"
#include "../support/capture.h"
#include "../support/hooks.h"
#include "../support/oracle.h"
#include "../support/seeded.h"

static const double inf = std::numeric_limits<double>::infinity();
static const double nan_ = std::numeric_limits<double>::quiet_NaN();

static Integrals fast(const fkcsettings &set, const std::vector<double> &x, int maxm, int remove, double eps)
{
    ownedwork w(set);
    Integrals r{0, std::vector<double>(maxm + 1, -7.0)};
    fkc(w, x.data(), static_cast<int>(x.size()), &r.k, r.c.data(), maxm, remove, eps);
    return r;
}

static Integrals slow(const std::vector<double> &x, int maxm, int remove, double eps)
{
    ownedwork w;
    Integrals r{0, std::vector<double>(maxm + 1, -7.0)};
    capture([&] { fkc_slow(w, x.data(), static_cast<int>(x.size()), &r.k, r.c.data(), maxm, remove, eps); });
    return r;
}

static void expectsame(const Integrals &got, const Integrals &want, int maxm, const std::string &what)
{
    EXPECT_TRUE(samedouble(got.k, want.k)) << what << " K " << got.k << " vs " << want.k;
    for (int m = 1; m <= maxm; m++)
        EXPECT_TRUE(samedouble(got.c[m], want.c[m])) << what << " C(" << m << ") " << got.c[m] << " vs " << want.c[m];
}

static std::vector<double> withnonfinite(std::vector<double> x)
{
    x[2] = inf;
    x[9] = -inf;
    x[30] = nan_;
    x[31] = inf;
    x[32] = inf;
    return x;
}

/* Tiles of 7 rows by 3 words cut every series below into uneven blocks
 * (the last block short, the last tile of a block narrow), so that up to
 * the machine's count of threads share each call. */
TEST(Band, AnyThreadCountGivesTheSameIntegrals)
{
    struct Case {
        std::vector<double> x;
        int maxm, remove;
        double eps;
        bool reference; /* the reference routine holds on numbers only */
    } cases[] = {
        {normalseries(1, 200), 16, 15, 1.0, true},
        {normalseries(2, 157), 5, 4, 0.4, true},
        {tiedseries(3, 181), 8, 7, 0.5, true},
        {tiedseries(4, 120), 16, 15, 0.0, true},
        {normalseries(5, 100), 4, 3, -1.0, true},
        {normalseries(6, 90), 3, 2, nan_, false},
        {withnonfinite(normalseries(7, 80)), 6, 5, 0.7, false},
        {withnonfinite(normalseries(8, 80)), 6, 5, inf, false},
        {normalseries(9, 64), 3, 12, 0.5, true}, /* remove above maxm - 1 */
        {normalseries(10, 17), 16, 15, 2.0, true},
        {{0.5, 0.25}, 2, 1, 1.0, true},
        {{1.0}, 2, 1, 1.0, true},
        {{}, 2, 1, 1.0, true},
    };
    int counts[] = {1, 2, 3, machinecores()};
    for (const Case &cs : cases) {
        Integrals want = oracle_integrals(cs.x, cs.maxm, cs.remove, cs.eps);
        if (cs.reference && static_cast<int>(cs.x.size()) >= cs.maxm - 1)
            expectsame(slow(cs.x, cs.maxm, cs.remove, cs.eps), want, cs.maxm, "reference");
        for (int threads : counts) {
            std::string what = "n=" + std::to_string(cs.x.size()) + " eps=" + std::to_string(cs.eps) +
                               " threads=" + std::to_string(threads);
            expectsame(fast(shape(7, 3, 1, threads), cs.x, cs.maxm, cs.remove, cs.eps), want, cs.maxm, what);
        }
    }
}

/* The thread count a call earns: one for a short call, never above the
 * cap or the processors. */
TEST(Band, ThreadsEarned)
{
    ownedwork w;
    int cores = machinecores();
    EXPECT_EQ(callthreads(w, 500, 500, 5), 1);
    EXPECT_EQ(callthreads(w, 1000000, 1000000, 1), 1);
    EXPECT_EQ(callthreads(w, 0, 0, 16), 1);
    EXPECT_EQ(callthreads(w, 1000000, 1000000, 16), cores);
    struct Case {
        const char *value;
        int want;
    } caps[] = {{"1", 1}, {"2", cores < 2 ? cores : 2}, {"0", cores}, {"-3", cores}, {"x", cores}, {"4x", cores}};
    for (const Case &c : caps) {
        setvariable("VELMORA_THREADS", c.value);
        EXPECT_EQ(callthreads(w, 1000000, 1000000, 16), c.want) << "VELMORA_THREADS=" << c.value;
    }
    setvariable("VELMORA_THREADS", nullptr);
    /* the settings' cap, below the processors */
    ownedwork two(shape(0, 0, 0, 2));
    EXPECT_EQ(callthreads(two, 1000000, 1000000, 16), cores < 2 ? cores : 2);
}

/* Every kernel set this processor runs, on tiles narrower than a vector
 * step, wider than a register's chunk of a row and neither, on one thread
 * and on several, gives the portable set's integrals. */
TEST(Band, EveryKernelSetAgrees)
{
    int count;
    const kernels *const *sets = allkernels(&count);
    ASSERT_GE(count, 1);
    EXPECT_STREQ(sets[0]->name, "portable");
    struct Tile {
        int rows, words;
    } tiles[] = {{40, 70}, {7, 3}, {5, 33}, {64, 600}, {256, 256}};
    std::vector<double> x = normalseries(11, 3000);
    for (double eps : {0.3, 1.0, 3.0}) {
        Integrals want = fast(shape(40, 70, 1, 1, sets[0]), x, 16, 15, eps);
        for (int s = 0; s < count; s++)
            for (const Tile &tile : tiles)
                for (int threads : {1, 3, machinecores()}) {
                    std::string what = std::string(sets[s]->name) + " eps=" + std::to_string(eps) + " tiles " +
                                       std::to_string(tile.rows) + "x" + std::to_string(tile.words) +
                                       " threads=" + std::to_string(threads);
                    expectsame(fast(shape(tile.rows, tile.words, 1, threads, sets[s]), x, 16, 15, eps), want, 16,
                               what);
                }
    }
}

/* Beyond 65,535 points ranks share buckets; the members of a window's two
 * edge buckets that lie outside it are cleared one by one.  Sampled rows of
 * dimension 1 and 2 against the definition, on distinct values and on
 * ties, where whole buckets hold one value. */
TEST(Band, BucketedRanksGiveExactRows)
{
    struct Case {
        std::vector<double> x;
        double eps;
    } cases[] = {
        {normalseries(12, 70001), 0.01},
        {normalseries(13, 140000), 0.5},
        {tiedseries(14, 70001), 0.5},
    };
    for (const Case &cs : cases) {
        int n = static_cast<int>(cs.x.size());
        ownedwork w;
        std::vector<std::uint16_t> row(n / 15 + 2);
        for (int i : {0, 1, 77, n / 2, n - 40, n - 2}) {
            for (int m : {1, 2}) {
                ASSERT_EQ(gridrow(w, cs.x.data(), n, cs.eps, i, m, row.data()), (n - 1 - i) / 15 + 1);
                ASSERT_EQ(rowdiffers(cs.x.data(), n, cs.eps, i, m, row.data()), "");
            }
        }
    }
}

/* Rows [r0, r1)'s pair counts t[1] ... t[M] from the definition, j < N. */
static std::vector<std::int64_t> definitionrows(const std::vector<double> &x, int M, double eps, int r0, int r1)
{
    int N = static_cast<int>(x.size()) - M + 1;
    std::vector<std::int64_t> t(M + 1, 0);
    for (int i = r0; i < r1; i++)
        for (int j = i + 1; j < N; j++)
            for (int m = 1; m <= M && std::fabs(x[i + m - 1] - x[j + m - 1]) <= eps; m++)
                t[m]++;
    return t;
}

/* The edge buckets' members outside a window, cleared only in the tiles
 * that hold them: narrow tiles put a row's words in hundreds of tile
 * columns, each of which a thread's range of bucket counts starts anew.
 * Row ranges' counts against the definition, on distinct values and on
 * ties. */
TEST(Band, BucketedRanksOnNarrowTiles)
{
    struct Case {
        std::vector<double> x;
        double eps;
    } cases[] = {{normalseries(15, 70001), 0.05}, {tiedseries(16, 70001), 0.5}};
    struct Tile {
        int rows, words;
    } tiles[] = {{5, 1}, {7, 16}, {0, 0}};
    const int M = 3;
    for (const Case &cs : cases) {
        int n = static_cast<int>(cs.x.size()), N = n - M + 1;
        for (int r0 : {0, n / 2, N - 30}) {
            std::vector<std::int64_t> want = definitionrows(cs.x, M, cs.eps, r0, r0 + 30);
            for (const Tile &tile : tiles) {
                ownedwork w(shape(tile.rows, tile.words, 1, 3));
                std::int64_t t[MAXDIM + 1];
                ASSERT_TRUE(fkcrows(w, cs.x.data(), n, M, M - 1, cs.eps, r0, r0 + 30, t));
                for (int m = 1; m <= M; m++)
                    EXPECT_EQ(t[m], want[m]) << "rows from " << r0 << " tiles " << tile.rows << "x" << tile.words
                                             << " m=" << m;
            }
        }
    }
}

/* A random walk: its sorted neighbours are close in time as well, so that
 * an edge bucket often has many members in one tile. */
static std::vector<double> walkseries(std::uint64_t seed, int n)
{
    std::vector<double> x = normalseries(seed, n);
    for (int i = 1; i < n; i++)
        x[i] += x[i - 1];
    return x;
}

/* Buckets of 2, 16, 32 and 64 points (ranks of 16 bits for up to 65,535,
 * 1,048,560, 2,097,120 and 4,194,240 points): rows at the start, middle
 * and end of the triangle against the definition, for a normal series
 * (a bucket's members scattered in time, rarely two in a tile) and a
 * random walk (many in one tile), on the default tiles and narrow ones,
 * on two threads and on all (from nine at 70,001 points, buckets share
 * the entries of the threads' edge tables). */
TEST(Band, BucketedRanksAtEveryBucketSize)
{
    const int M = 3, rows = 40;
    struct Case {
        int n;
        bool walk;
        double eps;
    } cases[] = {{70001, true, 3.0}, {1040000, false, 0.05}, {1060000, false, 0.05}, {1060000, true, 20.0},
                 {2200000, false, 0.02}, {2200000, true, 30.0}};
    int most = fkcthreads(nullptr);
    for (const Case &cs : cases) {
        std::vector<double> x = cs.walk ? walkseries(81, cs.n) : normalseries(82, cs.n);
        int N = cs.n - M + 1;
        for (int r0 : {0, cs.n / 3, N - rows}) {
            std::vector<std::int64_t> want = definitionrows(x, M, cs.eps, r0, r0 + rows);
            for (fkcsettings set : {shape(0, 0, 1, 2), shape(9, 40, 1, most)}) {
                ownedwork w(set);
                std::int64_t t[MAXDIM + 1];
                ASSERT_TRUE(fkcrows(w, x.data(), cs.n, M, M - 1, cs.eps, r0, r0 + rows, t));
                for (int m = 1; m <= M; m++)
                    EXPECT_EQ(t[m], want[m]) << "n " << cs.n << (cs.walk ? " walk" : " normal") << " rows from "
                                             << r0 << " tile words " << set.tilewords << " m=" << m;
            }
        }
    }
}

/* From SHAREDFROM points the threads of a call share the sort and the
 * windows: the counts and sums of one thread, for series whose buckets of
 * the sort are even, lopsided (most values equal) or one (all equal), with
 * both zeros, and beyond 65,535 points, where ranks are bucketed. */
TEST(Band, SharedSortAndWindowsGiveTheOneThreadCounts)
{
    std::vector<double> clustered = normalseries(73, 25000), zeros = normalseries(75, 18000);
    for (std::size_t i = 0; i < clustered.size(); i++)
        if (i % 10 < 7)
            clustered[i] = 0.25;
    for (std::size_t i = 0; i < zeros.size(); i += 3)
        zeros[i] = i % 2 ? 0.0 : -0.0;
    struct Case {
        std::vector<double> x;
        int M;
        double eps;
    } cases[] = {
        {normalseries(71, 20000), 16, 1.0}, {tiedseries(72, 30011), 5, 0.5}, {clustered, 4, 0.0},
        {clustered, 3, 0.3},                {std::vector<double>(17000, -2.5), 3, 0.0},
        {zeros, 6, 0.01},                   {normalseries(74, 70001), 3, 0.05},
    };
    fkcsettings one{};
    one.threads = 1;
    for (const Case &cs : cases) {
        int n = static_cast<int>(cs.x.size());
        fkccounts want;
        {
            ownedwork w(one);
            ASSERT_TRUE(fkccount(w, cs.x.data(), n, cs.M, cs.M - 1, cs.eps, &want));
        }
        int most = fkcthreads(nullptr);
        for (int threads : {2, 3, 7, most}) {
            if (threads > most)
                continue;
            ownedwork w(shape(0, 0, 1, threads));
            fkccounts got;
            ASSERT_TRUE(fkccount(w, cs.x.data(), n, cs.M, cs.M - 1, cs.eps, &got));
            std::string what = "n " + std::to_string(n) + " eps " + std::to_string(cs.eps) + " threads " +
                               std::to_string(threads);
            EXPECT_EQ(got.s1, want.s1) << what;
            EXPECT_TRUE(samedouble(got.s2, want.s2)) << what;
            EXPECT_EQ(got.s2lo, want.s2lo) << what;
            EXPECT_EQ(got.s2hi, want.s2hi) << what;
            for (int m = 1; m <= cs.M; m++)
                EXPECT_EQ(got.t[m], want.t[m]) << what << " t[" << m << "]";
        }
    }
}
