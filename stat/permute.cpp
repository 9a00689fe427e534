/*
 * Seeded reorderings and the p-values counted over them.
 *
 * Reordering b is a Fisher-Yates shuffle of reordering b - 1, so the
 * reorderings come one after another; the tests on them need not.  The
 * costly part of a shuffle is drawing its n - 1 indices, and draw t of a
 * splitmix64 stream can be had without the t - 1 before it.  So the run's
 * threads share three kinds of work through a ring of the next
 * reorderings: drawing the swaps of a reordering still to come (any
 * thread, several at once, from where the stream stands for it), making
 * the next reordering from the one before it and its swaps (one thread at
 * a time, in order), and testing a reordering that is made (any thread,
 * on a workspace of its own, from its own copy).  No thread waits for
 * another's turn: a thread with nothing to do sleeps until some work
 * ends.  A draw is rejected (and the stream moves one further) with a
 * chance below 2^-33; swaps drawn from a place that an earlier rejection
 * moved are drawn again when their reordering is made.
 */
#include "permute.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <utility>

#include "bds.h"
#include "splitmix.h"

namespace {

constexpr std::uint64_t GAMMA = SPLITMIXGAMMA;
using rng = splitmix64;

/* The swap partners of one shuffle of n values, drawn from the stream
 * after `at` draws: j[n - i] for i = n ... 2, uniform on 0 ... i - 1
 * without modulo bias.  Returns the rejected draws. */
std::int64_t drawswaps(std::uint64_t seed, std::uint64_t at, int n, std::uint32_t *j)
{
    rng r{seed + at * GAMMA};
    std::int64_t rejected = 0;
    for (int i = n; i > 1; i--) {
        std::uint64_t k = static_cast<std::uint64_t>(i);
        std::uint64_t limit = UINT64_MAX - UINT64_MAX % k;
        std::uint64_t v;
        while ((v = r.next()) >= limit)
            rejected++;
        j[n - i] = static_cast<std::uint32_t>(v % k);
    }
    return rejected;
}

/* One Fisher-Yates shuffle of y[0 ... n - 1] through the partners j. */
void applyswaps(double *y, int n, const std::uint32_t *j)
{
    for (int i = n; i > 1; i--)
        std::swap(y[i - 1], y[j[n - i]]);
}

/* Takes the run's lock, which is held for a few bookkeeping steps at a
 * time: a short spin first, so that a thread that finds it taken is
 * seldom put to sleep and woken for so little. */
void relock(std::unique_lock<std::mutex> &hold)
{
    for (int k = 0; k < 64; k++) {
        if (hold.try_lock())
            return;
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }
    hold.lock();
}

/* Bytes of the ring at most, unless it is to hold two reorderings per
 * thread; and its entries at most. */
constexpr double RINGBYTES = 4e6;
constexpr int RINGMOST = 512;

/* One reordering's place in the ring: its values and its swaps. */
struct entry {
    std::vector<double> y;
    std::vector<std::uint32_t> j; /* swapped with a drawer's own buffer */
    std::int64_t drawn = -1;      /* the b whose swaps j holds */
    std::int64_t rejected = 0;    /* draws that the drawing of j rejected */
    std::atomic<bool> copied{false}; /* y copied by its tester: the entry may be made again */
};

struct run {
    run(const permjob &j, std::uint64_t from, int threads);
    const permjob &job;
    int cols;
    std::uint64_t start; /* draws made before the first reordering */
    std::uint64_t per;   /* draws per reordering, none rejected */
    std::int64_t B;
    std::unique_ptr<entry[]> ring; /* reordering b at ring[b % size] */
    std::int64_t ringsize;

    /* under `lock`: */
    std::mutex lock;
    std::condition_variable changed; /* some work ended */
    std::int64_t nextdraw = 0; /* the next b whose swaps no one draws yet */
    std::int64_t made = 0;     /* reorderings made */
    std::int64_t taken = 0;    /* reorderings handed to a test */
    std::int64_t released = 0; /* reorderings copied by their testers */
    std::atomic<int> sleeping{0}; /* threads in a wait, or about to be */
    bool making = false;
    std::int64_t stolen = -1;   /* the last b whose swaps a second thread drew */
    std::uint64_t rejected = 0; /* draws rejected before reordering `made` */
    std::exception_ptr error;  /* the first failure of a worker, thrown again by the caller */

    std::atomic<int> failed{0};
    std::atomic<std::int64_t> calls{0};
    std::vector<std::vector<std::int64_t>> hits; /* per worker */

    bool stopped() const
    {
        return failed.load(std::memory_order_relaxed) ||
               (job.stop && job.stop->load(std::memory_order_relaxed));
    }

    bool canmake() const { return !making && made < B && ring[made % ringsize].drawn == made; }
    bool candraw()
    {
        while (released < taken && ring[released % ringsize].copied.load())
            released++;
        return nextdraw < B && nextdraw < released + ringsize;
    }
    /* the next reordering to make waits for swaps that another thread is
     * drawing, and no thread draws them a second time yet */
    bool cansteal() const { return !making && made < nextdraw && ring[made % ringsize].drawn != made && stolen < made; }

    void make(std::unique_lock<std::mutex> &hold);
    void draw(std::unique_lock<std::mutex> &hold, std::vector<std::uint32_t> &mine, std::int64_t b);
    bool test(workspace *w, const std::vector<double> &y, std::vector<std::int64_t> &mine);
    void work(int slot);
    void guarded(int slot);
};

run::run(const permjob &j, std::uint64_t from, int threads)
    : job(j), cols(j.M - 1), start(from), per(j.n > 1 ? static_cast<std::uint64_t>(j.n - 1) : 0), B(j.B)
{
    double bytes = 12.0 * (j.n > 0 ? j.n : 1);
    std::int64_t size = static_cast<std::int64_t>(RINGBYTES / bytes);
    size = std::min<std::int64_t>(size, RINGMOST);
    size = std::max<std::int64_t>(size, 2 * static_cast<std::int64_t>(threads) + 2);
    ringsize = std::min<std::int64_t>(size, B > 0 ? B : 1);
    ring = std::make_unique<entry[]>(static_cast<std::size_t>(ringsize));
    for (std::int64_t k = 0; k < ringsize; k++) {
        ring[k].y.resize(static_cast<std::size_t>(j.n));
        ring[k].j.resize(static_cast<std::size_t>(per));
    }
}

/* Makes reordering `made` from the one before it; the lock is let go
 * meanwhile.  Entry made - 1 is read, entry made written: neither is
 * another's until `made` moves on. */
void run::make(std::unique_lock<std::mutex> &hold)
{
    std::int64_t b = made;
    making = true;
    entry &e = ring[b % ringsize];
    const double *from = b == 0 ? job.x : ring[(b - 1) % ringsize].y.data();
    std::uint64_t moved = rejected;
    std::int64_t rej = e.rejected;
    e.copied.store(false, std::memory_order_relaxed);
    hold.unlock();
    int n = job.n;
    if (moved != 0)
        rej = drawswaps(job.seed, start + static_cast<std::uint64_t>(b) * per + moved, n, e.j.data());
    std::copy(from, from + n, e.y.begin());
    applyswaps(e.y.data(), n, e.j.data());
    relock(hold);
    rejected += static_cast<std::uint64_t>(rej);
    made = b + 1;
    making = false;
    changed.notify_all();
}

/* Draws the swaps of b into the thread's own buffer, then swaps that
 * buffer with the entry's, unless another thread's draw of b (the same
 * swaps) came first. */
void run::draw(std::unique_lock<std::mutex> &hold, std::vector<std::uint32_t> &mine, std::int64_t b)
{
    hold.unlock();
    std::int64_t rej = drawswaps(job.seed, start + static_cast<std::uint64_t>(b) * per, job.n, mine.data());
    relock(hold);
    entry &e = ring[b % ringsize];
    if (e.drawn < b) {
        std::swap(e.j, mine);
        e.drawn = b;
        e.rejected = rej;
    }
    changed.notify_all();
}

/* The tests of one reordering at every radius; false when stopped. */
bool run::test(workspace *w, const std::vector<double> &y, std::vector<std::int64_t> &mine)
{
    bdsout out;
    for (int e = 0; e < job.radii; e++) {
        if (!bdsrun(w, y.data(), job.n, job.M, job.eps[e], &out))
            return false;
        for (int m = 2; m <= job.M; m++) {
            std::size_t at = static_cast<std::size_t>(e) * cols + (m - 2);
            mine[at] += std::fabs(out.w[m]) >= std::fabs(job.w[at]);
        }
        std::int64_t done = calls.fetch_add(1, std::memory_order_relaxed) + 1;
        if (job.progress)
            job.progress(done);
    }
    return true;
}

/* A worker's failure (out of memory, in a program whose outofmemory
 * throws) ends the run and reaches the caller, never the thread's end. */
void run::guarded(int slot)
{
    try {
        work(slot);
    } catch (...) {
        std::lock_guard<std::mutex> hold(lock);
        if (!error)
            error = std::current_exception();
        failed.store(1, std::memory_order_relaxed);
        changed.notify_all();
    }
}

/* The work there is, in this order: the next reordering to make, swaps
 * to draw while the ring is short of them, a made reordering to test,
 * swaps to draw as far as the ring holds, the swaps of the next
 * reordering drawn a second time when the thread that draws them is slow
 * (taken off its processor, on a busy machine); else a sleep until some
 * work ends. */
void run::work(int slot)
{
    int n = job.n;
    fkcsettings set{};
    set.threads = 1;
    set.stop = job.stop;
    ownedwork w(set);
    std::vector<double> y(static_cast<std::size_t>(n));
    std::vector<std::uint32_t> mine(static_cast<std::size_t>(per));
    std::vector<std::int64_t> &counts = hits[static_cast<std::size_t>(slot)];
    std::unique_lock<std::mutex> hold(lock, std::defer_lock);
    relock(hold);
    while (!stopped()) {
        if (canmake()) {
            make(hold);
        } else if (candraw() && nextdraw < made + ringsize / 2) {
            draw(hold, mine, nextdraw++);
        } else if (taken < made) {
            entry &ready = ring[taken++ % ringsize];
            hold.unlock();
            std::copy(ready.y.begin(), ready.y.end(), y.begin());
            ready.copied.store(true); /* room for more swaps */
            if (sleeping.load() > 0) {
                std::lock_guard<std::mutex> wake(lock);
                changed.notify_all();
            }
            bool done = test(w, y, counts);
            relock(hold);
            if (!done) {
                failed.store(1, std::memory_order_relaxed);
                break;
            }
        } else if (candraw()) {
            draw(hold, mine, nextdraw++);
        } else if (cansteal()) {
            stolen = made;
            draw(hold, mine, made);
        } else if (taken >= B) {
            break;
        } else {
            /* a tester's copy ends without the lock: counted as a sleeper
             * first, a thread sees the room it makes or is woken for it */
            sleeping.fetch_add(1);
            if (!candraw())
                changed.wait(hold);
            sleeping.fetch_sub(1);
        }
    }
    changed.notify_all();
}

/* Seconds of work, roughly: the test of one reordering at every radius,
 * and the part of it that one thread must do at a time. */
double testcost(const permjob &job)
{
    double n = job.n, N = n - job.M + 1;
    return job.radii * (30 * n + fkcsweepcost(N, N, job.M)) * 1e-9;
}

double serialcost(const permjob &job)
{
    return (2 * job.n + 300) * 1e-9;
}

/* Threads that the run can use: as many as keep the one-at-a-time part
 * from holding the others up, and each with a millisecond's work at
 * least, so that a short run is not kept waiting for threads that a busy
 * machine is slow to give a processor. */
int runthreads(const permjob &job)
{
    fkcsettings cap{};
    cap.threads = job.threads;
    double most = fkcthreads(&cap);
    if (job.allthreads)
        return static_cast<int>(std::max<std::int64_t>(1, std::min<std::int64_t>(static_cast<std::int64_t>(most), job.B)));
    double test = testcost(job);
    most = std::min(most, 1 + test / (2 * serialcost(job)));
    most = std::min(most, static_cast<double>(job.B) * test / 1e-3);
    most = std::min(most, static_cast<double>(job.B));
    return most < 1 ? 1 : static_cast<int>(most);
}

void workpart(void *arg, int slot)
{
    static_cast<run *>(arg)->guarded(slot);
}

} // namespace

std::uint64_t reorder(double *y, int n, std::uint64_t seed, std::uint64_t at, std::int64_t count)
{
    std::vector<std::uint32_t> j(n > 1 ? static_cast<std::size_t>(n - 1) : 0);
    std::uint64_t per = n > 1 ? static_cast<std::uint64_t>(n - 1) : 0;
    for (std::int64_t b = 0; b < count; b++) {
        std::int64_t rej = drawswaps(seed, at, n, j.data());
        applyswaps(y, n, j.data());
        at += per + static_cast<std::uint64_t>(rej);
    }
    return at;
}

bool permhits(const permjob &job, std::uint64_t start, std::vector<std::int64_t> *hits)
{
    int want = runthreads(job);
    run r(job, start, want);
    std::size_t cells = static_cast<std::size_t>(job.radii) * r.cols;
    r.hits.assign(static_cast<std::size_t>(want), std::vector<std::int64_t>(cells, 0));
    if (job.work) {
        fkcparts(job.work, want, workpart, &r);
    } else {
        fkcsettings set{};
        set.threads = want;
        ownedwork crew(set);
        fkcparts(crew, want, workpart, &r);
    }
    if (r.error)
        std::rethrow_exception(r.error);
    if (r.stopped())
        return false;
    hits->assign(cells, 0);
    for (std::size_t c = 0; c < cells; c++)
        for (const std::vector<std::int64_t> &h : r.hits)
            (*hits)[c] += h[c];
    return true;
}

double permp(std::int64_t hits, std::int64_t B, double w)
{
    return std::isnan(w) ? NAN : (1.0 + static_cast<double>(hits)) / (static_cast<double>(B) + 1.0);
}

bool permpvalues(const permjob &job, std::vector<double> *perm)
{
    std::vector<std::int64_t> hits;
    if (!permhits(job, 0, &hits))
        return false;
    perm->assign(hits.size(), 0.0);
    for (std::size_t c = 0; c < hits.size(); c++)
        (*perm)[c] = permp(hits[c], job.B, job.w[c]);
    return true;
}
