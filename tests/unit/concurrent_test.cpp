/* Calls at the same time on workspaces of their own, each call itself on
 * several threads where its settings allow: the numbers of the same calls
 * made one at a time, bit for bit. */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "../../corr/band.h"
#include "../../corr/kernels.h"
#include "../../stat/bds.h"
#include "../support/capture.h"
#include "../support/hooks.h"
#include "../support/seeded.h"
#include "../support/threadcount.h"

namespace {

/* A start line for threads, of a mutex and a condition variable: the
 * std::latch of GCC 12's library loses wakes where there is no futex
 * (its atomic wait on Windows) and hangs. */
class startline {
  public:
    explicit startline(std::ptrdiff_t count) : left_(count) {}
    void arrive_and_wait()
    {
        std::unique_lock<std::mutex> hold(lock_);
        if (--left_ == 0)
            all_.notify_all();
        all_.wait(hold, [this] { return left_ == 0; });
    }

  private:
    std::mutex lock_;
    std::condition_variable all_;
    std::ptrdiff_t left_;
};

struct Job {
    std::vector<double> x;
    int M;
    double eps;
};

/* What fkc and bdsrun give for one job. */
struct Result {
    double k;
    double c[MAXDIM + 1];
    bool done;
    bdsout out;
};

Result runjob(workspace *w, const Job &j)
{
    Result r{};
    int n = static_cast<int>(j.x.size());
    fkc(w, j.x.data(), n, &r.k, r.c, j.M, j.M - 1, j.eps);
    r.done = bdsrun(w, j.x.data(), n, j.M, j.eps, &r.out);
    return r;
}

void expectsame(const Result &got, const Result &want, int M, const std::string &what)
{
    EXPECT_TRUE(samedouble(got.k, want.k)) << what << " fkc K";
    for (int m = 1; m <= M; m++)
        EXPECT_TRUE(samedouble(got.c[m], want.c[m])) << what << " fkc C(" << m << ")";
    ASSERT_TRUE(got.done && want.done) << what;
    const bdsout &a = got.out, &b = want.out;
    EXPECT_EQ(a.N, b.N) << what;
    EXPECT_EQ(a.counts.s1, b.counts.s1) << what;
    EXPECT_TRUE(samedouble(a.counts.s2, b.counts.s2)) << what;
    EXPECT_EQ(a.counts.s2lo, b.counts.s2lo) << what;
    EXPECT_EQ(a.counts.s2hi, b.counts.s2hi) << what;
    EXPECT_TRUE(samedouble(a.k, b.k)) << what << " bdsrun K";
    EXPECT_TRUE(samedouble(a.c[1], b.c[1])) << what << " bdsrun C(1)";
    for (int m = 2; m <= M; m++) {
        EXPECT_EQ(a.counts.t[m], b.counts.t[m]) << what << " t[" << m << "]";
        EXPECT_TRUE(samedouble(a.c[m], b.c[m])) << what << " bdsrun C(" << m << ")";
        EXPECT_TRUE(samedouble(a.w[m], b.w[m])) << what << " W(" << m << ")";
    }
}

} // namespace

/* Four threads, each with a workspace of its own settings, run every job
 * twice, each thread starting at a different job, so that calls of
 * different sizes overlap and each workspace's arrays grow and are reused.
 * Three of the settings cut the triangle into tiles of a few rows and
 * words and take a thread for any work, so that the calls' own threads
 * run beside the other calls. */
TEST(Concurrent, SeparateWorkspacesGiveTheSingleCallNumbers)
{
    int sets;
    const kernels *const *kern = allkernels(&sets);
    std::vector<fkcsettings> settings = {
        fkcsettings{},
        shape(7, 3, 1, 3),
        shape(7, 3, 1, 2, kern[0]),
        shape(3, 1, 1, 0, kern[sets - 1]),
    };
    std::vector<Job> jobs = {
        {normalseries(21, 400), 5, 0.5},   {normalseries(21, 400), 16, 1.0}, {tiedseries(22, 333), 8, 0.5},
        {tiedseries(22, 333), 3, 0.0},     {normalseries(23, 150), 2, 2.0},  {normalseries(24, 17), 16, 3.0},
        {tiedseries(25, 250), 12, 1.0},    {normalseries(26, 61), 4, 0.25},
    };
    /* a call of the largest job earns every thread its settings allow */
    for (std::size_t s = 1; s < settings.size(); s++) {
        ownedwork w(settings[s]);
        EXPECT_EQ(callthreads(w, 396, 396, 5), fkcthreads(&settings[s])) << "settings " << s;
    }

    std::vector<std::vector<Result>> want(settings.size());
    for (std::size_t s = 0; s < settings.size(); s++) {
        ownedwork w(settings[s]);
        for (const Job &j : jobs)
            want[s].push_back(runjob(w, j));
    }

    std::size_t crew = settings.size(), count = jobs.size();
    std::vector<std::vector<Result>> got(crew, std::vector<Result>(2 * count));
    startline start(static_cast<std::ptrdiff_t>(crew));
    std::vector<std::thread> threads;
    for (std::size_t s = 0; s < crew; s++) {
        threads.emplace_back([&, s] {
            ownedwork w(settings[s]);
            start.arrive_and_wait();
            for (std::size_t r = 0; r < 2 * count; r++) {
                std::size_t j = (s * 3 + r) % count;
                got[s][r] = runjob(w, jobs[j]);
            }
        });
    }
    for (std::thread &t : threads)
        t.join();

    for (std::size_t s = 0; s < crew; s++) {
        for (std::size_t r = 0; r < 2 * count; r++) {
            std::size_t j = (s * 3 + r) % count;
            std::string what = "settings " + std::to_string(s) + " job " + std::to_string(j) + " round " +
                               std::to_string(r / count);
            expectsame(got[s][r], want[s][j], jobs[j].M, what);
        }
    }
    /* and the one-at-a-time numbers do not depend on the settings */
    for (std::size_t s = 1; s < settings.size(); s++)
        for (std::size_t j = 0; j < count; j++)
            expectsame(want[s][j], want[0][j], jobs[j].M, "settings " + std::to_string(s) + " job " + std::to_string(j));
}

namespace {

/* Threads that have ended leave /proc a moment after their join. */
bool threadsfallto(int want)
{
    for (int k = 0; k < 200 && threadsnow() > want; k++)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return threadsnow() <= want;
}

fkcsettings kept(int threads)
{
    fkcsettings s = shape(7, 3, 1, threads);
    s.keepthreads = 1;
    return s;
}

const std::vector<Job> &keptjobs()
{
    static const std::vector<Job> jobs = {
        {normalseries(31, 300), 5, 0.5}, {tiedseries(32, 211), 16, 0.5}, {normalseries(33, 90), 2, 1.0},
        {normalseries(34, 300), 9, 1.5}, {tiedseries(35, 64), 3, 0.0},
    };
    return jobs;
}

} // namespace

/* A workspace that keeps its threads: many calls of changing sizes on the
 * same few threads, made once, with the numbers of calls whose threads
 * are their own; freeall and the workspace's release end the threads. */
TEST(Concurrent, KeptThreadsServeManyCalls)
{
    const std::vector<Job> &jobs = keptjobs();
    std::vector<Result> want;
    {
        ownedwork own(shape(7, 3, 1, 4));
        for (const Job &j : jobs)
            want.push_back(runjob(own, j));
    }
    int before = threadsnow();
    fkcsettings four = kept(4);
    int others = fkcthreads(&four) - 1;
    ownedwork w(four);
    for (int call = 0; call < 300; call++) {
        std::size_t j = static_cast<std::size_t>(call * 7) % jobs.size();
        expectsame(runjob(w, jobs[j]), want[j], jobs[j].M, "call " + std::to_string(call));
        ASSERT_LE(threadsnow(), before + others) << "call " << call;
    }
    EXPECT_EQ(threadsnow(), before + others);
    freeall(w);
    EXPECT_TRUE(threadsfallto(before)) << threadsnow() << " threads, " << before << " before";
    expectsame(runjob(w, jobs[0]), want[0], jobs[0].M, "after freeall");
    workspace_free(w.w);
    w.w = nullptr;
    EXPECT_TRUE(threadsfallto(before)) << threadsnow() << " threads, " << before << " before";
}

/* A workspace freed while its kept threads wait, and two such workspaces
 * at work at once, each on its own threads. */
TEST(Concurrent, KeptThreadsOfTwoWorkspaces)
{
    const std::vector<Job> &jobs = keptjobs();
    std::vector<Result> want;
    {
        ownedwork own;
        for (const Job &j : jobs)
            want.push_back(runjob(own, j));
    }
    int before = threadsnow();
    {
        ownedwork idle(kept(3));
        runjob(idle, jobs[0]);
        std::this_thread::sleep_for(std::chrono::milliseconds(20)); /* its threads asleep */
    }
    EXPECT_TRUE(threadsfallto(before));
    std::vector<std::vector<Result>> got(2, std::vector<Result>(40));
    startline start(2);
    std::vector<std::thread> callers;
    for (int c = 0; c < 2; c++)
        callers.emplace_back([&, c] {
            ownedwork w(kept(2 + c));
            start.arrive_and_wait();
            for (std::size_t r = 0; r < got[c].size(); r++)
                got[c][r] = runjob(w, jobs[(r + c) % jobs.size()]);
        });
    for (std::thread &t : callers)
        t.join();
    for (int c = 0; c < 2; c++)
        for (std::size_t r = 0; r < got[c].size(); r++) {
            std::size_t j = (r + c) % jobs.size();
            expectsame(got[c][r], want[j], jobs[j].M, "workspace " + std::to_string(c) + " call " + std::to_string(r));
        }
    EXPECT_TRUE(threadsfallto(before));
}

namespace {

/* Parts that each wait, a while at most, until every part has begun. */
struct meeting {
    int slots;
    std::atomic<int> arrived{0};
    std::atomic<int> ran[8] = {};
    std::atomic<int> together{1};
};

void meet(void *arg, int slot)
{
    meeting *m = static_cast<meeting *>(arg);
    m->ran[slot].fetch_add(1);
    m->arrived.fetch_add(1);
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (m->arrived.load() < m->slots)
        if (std::chrono::steady_clock::now() > until) {
            m->together.store(0);
            return;
        }
}

} // namespace

/* fkcparts: every slot once, all at the same time, on kept threads and on
 * threads of the call's own, capped by the settings. */
TEST(Concurrent, PartsRunOnceEachAndAtOnce)
{
    for (int keep : {0, 1}) {
        fkcsettings s{};
        s.threads = 4;
        s.keepthreads = keep;
        ownedwork w(s);
        for (int round = 0; round < 3; round++) {
            meeting m;
            m.slots = fkcthreads(&s);
            fkcparts(w, 6, meet, &m);
            EXPECT_TRUE(m.together.load()) << "keep " << keep;
            for (int slot = 0; slot < 8; slot++)
                EXPECT_EQ(m.ran[slot].load(), slot < m.slots ? 1 : 0) << "keep " << keep << " slot " << slot;
        }
    }
}
