/* Permutation p-values on any number of threads: those of the reorderings
 * made one after another from the seed and tested one at a time on one
 * workspace, bit for bit. */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "../../stat/bds.h"
#include "../../stat/permute.h"
#include "../support/capture.h"
#include "../support/hooks.h"
#include "../support/seeded.h"

namespace {

/* Uniform on 0 ... k - 1 from the splitmix64 stream: an output in the
 * last, short stretch of 2^64 is drawn again. */
std::uint64_t below(Rng &rng, std::uint64_t k)
{
    std::uint64_t r;
    while ((r = rng.next()) >= UINT64_MAX - UINT64_MAX % k) {
    }
    return r % k;
}

/* W(2) ... W(M) at each radius: w[e * (M - 1) + m - 2]. */
std::vector<double> testw(workspace *w, const std::vector<double> &y, int M, const std::vector<double> &eps)
{
    std::vector<double> out;
    bdsout r;
    for (double e : eps) {
        EXPECT_TRUE(bdsrun(w, y.data(), static_cast<int>(y.size()), M, e, &r));
        for (int m = 2; m <= M; m++)
            out.push_back(r.w[m]);
    }
    return out;
}

/* The W of reorderings 0 ... B - 1, each a Fisher-Yates shuffle of the one
 * before it (reordering 0 of the series itself). */
std::vector<std::vector<double>> reorderedw(const std::vector<double> &x, int M, const std::vector<double> &eps,
                                            std::int64_t B, std::uint64_t seed)
{
    ownedwork w;
    Rng rng(seed);
    std::vector<double> y = x;
    std::vector<std::vector<double>> all;
    for (std::int64_t b = 0; b < B; b++) {
        for (std::size_t i = y.size(); i >= 2; i--)
            std::swap(y[i - 1], y[below(rng, i)]);
        all.push_back(testw(w, y, M, eps));
    }
    return all;
}

/* (1 + #{b : |W_b| >= |W|}) / (B + 1) for each cell; NaN where W is. */
std::vector<double> sequential(const std::vector<std::vector<double>> &wb, const std::vector<double> &w0)
{
    std::vector<double> p;
    double B = static_cast<double>(wb.size());
    for (std::size_t c = 0; c < w0.size(); c++) {
        std::int64_t hits = 0;
        for (const std::vector<double> &r : wb)
            hits += !std::isnan(r[c]) && std::fabs(r[c]) >= std::fabs(w0[c]);
        p.push_back(std::isnan(w0[c]) ? NAN : (1.0 + static_cast<double>(hits)) / (B + 1.0));
    }
    return p;
}

struct Outcome {
    bool done;
    std::vector<double> perm;
    std::int64_t calls; /* the most tests the progress calls reported */
};

Outcome permute(const std::vector<double> &x, int M, const std::vector<double> &eps, const std::vector<double> &w0,
            std::int64_t B, std::uint64_t seed, int threads, std::atomic<int> *stop = nullptr, std::int64_t stopat = -1)
{
    std::atomic<std::int64_t> most{0};
    permjob job{};
    job.x = x.data();
    job.n = static_cast<int>(x.size());
    job.M = M;
    job.eps = eps.data();
    job.radii = static_cast<int>(eps.size());
    job.w = w0.data();
    job.B = B;
    job.seed = seed;
    job.threads = threads;
    job.allthreads = true;
    job.stop = stop;
    job.progress = [&](std::int64_t done) {
        std::int64_t seen = most.load();
        while (done > seen && !most.compare_exchange_weak(seen, done)) {
        }
        if (done == stopat)
            stop->store(1);
    };
    Outcome r;
    r.perm = {42.0};
    r.done = permpvalues(job, &r.perm);
    r.calls = most.load();
    return r;
}

void expectsame(const std::vector<double> &got, const std::vector<double> &want, const std::string &what)
{
    ASSERT_EQ(got.size(), want.size()) << what;
    for (std::size_t c = 0; c < want.size(); c++)
        EXPECT_TRUE(samedouble(got[c], want[c])) << what << " cell " << c << ": " << got[c] << " vs " << want[c];
}

/* The seed whose stream gives UINT64_MAX at draw t (from 0), a draw
 * rejected for every bound: splitmix64's output is an invertible function
 * of its state, and the state before draw t is seed + t * gamma. */
std::uint64_t rejectingseed(std::uint64_t t)
{
    auto unshift = [](std::uint64_t y, int s) {
        std::uint64_t x = y;
        for (int k = 0; k < 64 / s + 1; k++)
            x = y ^ (x >> s);
        return x;
    };
    auto inverse = [](std::uint64_t a) {
        std::uint64_t v = a; /* right to 3 bits; each step doubles them */
        for (int k = 0; k < 5; k++)
            v *= 2 - a * v;
        return v;
    };
    std::uint64_t z = unshift(UINT64_MAX, 31);
    z = unshift(z * inverse(0x94D049BB133111EBull), 27);
    z = unshift(z * inverse(0xBF58476D1CE4E5B9ull), 30);
    return z - (t + 1) * 0x9E3779B97F4A7C15ull;
}

const int threadcounts[] = {1, 2, 3, 0};

} // namespace

/* The series' own W against B reorderings: one reordering, fewer
 * reorderings than threads, radii where W is NaN, ties. */
TEST(Permute, AnyThreadCountGivesTheSequentialPValues)
{
    struct Case {
        std::vector<double> x;
        int M;
        std::vector<double> eps;
        std::int64_t B;
        std::uint64_t seed;
    } cases[] = {
        {normalseries(51, 120), 4, {0.5, 1.0, 1.5}, 40, 7},
        {tiedseries(52, 90), 6, {0.5, 0.0}, 25, 12345},
        {normalseries(53, 60), 3, {1.0}, 1, 99},
        {normalseries(54, 50), 5, {0.8, -1.0}, 2, 0},
        {normalseries(55, 40), 3, {0.9}, 0, 5},
        {{0.5}, 2, {1.0}, 4, 3},
        {normalseries(58, 30), 3, {0.7}, 3000, 21}, /* the ring of reorderings turned many times */
    };
    for (const Case &cs : cases) {
        ownedwork w;
        std::vector<double> w0 = testw(w, cs.x, cs.M, cs.eps);
        std::vector<double> want = sequential(reorderedw(cs.x, cs.M, cs.eps, cs.B, cs.seed), w0);
        for (int threads : threadcounts) {
            std::string what = "n=" + std::to_string(cs.x.size()) + " B=" + std::to_string(cs.B) +
                               " threads=" + std::to_string(threads);
            Outcome r = permute(cs.x, cs.M, cs.eps, w0, cs.B, cs.seed, threads);
            ASSERT_TRUE(r.done) << what;
            expectsame(r.perm, want, what);
            EXPECT_EQ(r.calls, cs.B * static_cast<std::int64_t>(cs.eps.size())) << what;
        }
    }
}

/* Each reordering seen through its own W: the radius is given 2B times,
 * the W to beat at copy b being |W_b| and at copy B + b the next double
 * above it, so that each p-value counts the reorderings at or beyond one
 * of them, and any reordering made differently moves a count.  The seeds
 * make one draw be rejected: the first, one inside reordering 1, the last
 * of reordering 2, so that every later reordering draws one further on. */
TEST(Permute, EveryReorderingIsTheSequentialOne)
{
    std::vector<double> x = normalseries(56, 80);
    int n = static_cast<int>(x.size()), M = 4, B = 9;
    std::uint64_t per = static_cast<std::uint64_t>(n - 1);
    for (std::uint64_t t : {std::uint64_t{0}, per + 3, 3 * per - 1}) {
        std::uint64_t seed = rejectingseed(t);
        Rng check(seed);
        for (std::uint64_t k = 0; k < t; k++)
            check.next();
        ASSERT_EQ(check.next(), UINT64_MAX) << "draw " << t;

        std::vector<double> eps(2 * B, 0.8);
        std::vector<std::vector<double>> wb = reorderedw(x, M, eps, B, seed);
        std::vector<double> w0(wb[0].size());
        for (int b = 0; b < B; b++)
            for (int m = 0; m < M - 1; m++) {
                w0[b * (M - 1) + m] = std::fabs(wb[b][m]);
                w0[(B + b) * (M - 1) + m] = std::nextafter(std::fabs(wb[b][m]), INFINITY);
            }
        std::vector<double> want = sequential(wb, w0);
        /* the counts at the reorderings' own W are their ranks: all differ */
        for (int m = 0; m < M - 1; m++) {
            std::vector<bool> seen(B + 2, false);
            for (int b = 0; b < B; b++) {
                int hits = static_cast<int>(std::lround(want[b * (M - 1) + m] * (B + 1))) - 1;
                ASSERT_TRUE(hits >= 1 && hits <= B && !seen[hits]) << "m=" << m + 2;
                seen[hits] = true;
            }
        }
        for (int threads : threadcounts) {
            Outcome r = permute(x, M, eps, w0, B, seed, threads);
            ASSERT_TRUE(r.done);
            expectsame(r.perm, want, "rejected draw " + std::to_string(t) + " threads=" + std::to_string(threads));
        }
    }
}

/* A flag set before the run, or by the run's own progress after three
 * tests: false, and the p-values left alone. */
TEST(Permute, StopFlagEndsTheRun)
{
    std::vector<double> x = normalseries(57, 70);
    std::vector<double> eps = {0.6, 1.2};
    ownedwork w;
    std::vector<double> w0 = testw(w, x, 3, eps);
    for (int threads : threadcounts) {
        for (std::int64_t stopat : {std::int64_t{-1}, std::int64_t{3}}) {
            std::atomic<int> stop{stopat < 0 ? 1 : 0};
            std::string what = "threads=" + std::to_string(threads) + " stop at " + std::to_string(stopat);
            Outcome r = permute(x, 3, eps, w0, 50, 11, threads, &stop, stopat);
            EXPECT_FALSE(r.done) << what;
            ASSERT_EQ(r.perm.size(), 1u) << what;
            EXPECT_EQ(r.perm[0], 42.0) << what;
            if (stopat < 0) {
                EXPECT_EQ(r.calls, 0) << what;
            }
        }
    }
}

/* Reorderings whose tests take a microsecond or so are not worth a
 * second thread: the run's tests all come from one, whatever the cap. */
TEST(Permute, ShortReorderingsUseOneThread)
{
    std::vector<double> x = normalseries(59, 20);
    std::vector<double> eps = {0.5};
    ownedwork w;
    std::vector<double> w0 = testw(w, x, 2, eps);
    std::mutex lock;
    std::set<std::thread::id> seen;
    permjob job{x.data(), 20, 2, eps.data(), 1, w0.data(), 200, 3, 0, nullptr, [&](std::int64_t) {
                    std::lock_guard<std::mutex> hold(lock);
                    seen.insert(std::this_thread::get_id());
                }};
    std::vector<double> perm;
    ASSERT_TRUE(permpvalues(job, &perm));
    EXPECT_EQ(seen.size(), 1u);
    expectsame(perm, sequential(reorderedw(x, 2, eps, 200, 3), w0), "one thread");
}
