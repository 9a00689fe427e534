/*
 * Seeded reorderings and the p-values counted over them.
 *
 * Reordering b is a Fisher-Yates shuffle of reordering b - 1, so the
 * reorderings come one after another; the tests on them need not.  The
 * costly part of a shuffle is drawing its n - 1 indices, and draw t of a
 * splitmix64 stream can be had without the t - 1 before it.  So each
 * thread takes the next b, draws its indices from where the stream stands
 * for b, waits for b - 1 to be made, copies it, applies its swaps to the
 * copy and tests that on its own workspace while the next thread makes
 * b + 1 from it.  A draw is rejected (and the stream moves
 * one further) with a chance below 2^-33; a thread that drew from a place
 * that an earlier rejection moved draws again when its turn comes.
 */
#include "permute.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <mutex>
#include <thread>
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

struct run {
    run(const permjob &j, std::uint64_t from) : job(j), cols(j.M - 1), start(from), current(j.x) {}
    const permjob &job;
    int cols;
    std::uint64_t start;                  /* draws made before the first reordering */
    const double *current;                /* reordering `applied` - 1, in the buffer of the thread that made it */
    std::atomic<std::int64_t> next{0};    /* the next b to take */
    std::atomic<std::int64_t> applied{0}; /* reorderings applied so far */
    std::uint64_t rejected = 0;           /* draws rejected before `applied` */
    std::atomic<int> failed{0};
    std::exception_ptr error; /* the first failure of a worker, thrown again by the caller */
    std::mutex errorlock;
    std::atomic<std::int64_t> calls{0};
    std::vector<std::vector<std::int64_t>> hits; /* per worker */
    /* per worker: its copy of the reordering it made last, which the next
     * turn reads; owned by the run, since that turn may come after the
     * worker has ended */
    std::vector<std::vector<double>> copies;

    bool stopped() const
    {
        return failed.load(std::memory_order_relaxed) ||
               (job.stop && job.stop->load(std::memory_order_relaxed));
    }

    /* Waits for b's turn; false when the run ends first. */
    bool waitturn(std::int64_t b)
    {
        while (applied.load(std::memory_order_acquire) != b) {
            if (stopped())
                return false;
            std::this_thread::yield();
        }
        return true;
    }

    void work(int slot);
    void guarded(int slot);
};

/* A worker's failure (out of memory, in a program whose outofmemory
 * throws) ends the run and reaches the caller, never the thread's end. */
void run::guarded(int slot)
{
    try {
        work(slot);
    } catch (...) {
        std::lock_guard<std::mutex> hold(errorlock);
        if (!error)
            error = std::current_exception();
        failed.store(1, std::memory_order_relaxed);
    }
}

void run::work(int slot)
{
    int n = job.n;
    fkcsettings set{};
    set.threads = 1;
    set.stop = job.stop;
    ownedwork w(set);
    std::vector<double> &y = copies[slot];
    std::vector<std::uint32_t> j(n > 1 ? static_cast<std::size_t>(n - 1) : 0);
    std::vector<std::int64_t> &mine = hits[slot];
    std::uint64_t per = n > 1 ? static_cast<std::uint64_t>(n - 1) : 0;
    bdsout out;
    for (;;) {
        std::int64_t b = next.fetch_add(1, std::memory_order_relaxed);
        if (b >= job.B || stopped())
            break;
        /* where the stream stands for b if no draw before it was rejected */
        std::int64_t rej = drawswaps(job.seed, start + static_cast<std::uint64_t>(b) * per, n, j.data());
        if (!waitturn(b))
            break;
        if (rejected != 0)
            rej = drawswaps(job.seed, start + static_cast<std::uint64_t>(b) * per + rejected, n, j.data());
        /* the previous reordering is read once, in order; the swaps then
         * touch this thread's own copy, which is left for the next turn
         * to read: this thread writes it again only at a later turn */
        std::copy(current, current + n, y.begin());
        applyswaps(y.data(), n, j.data());
        current = y.data();
        rejected += static_cast<std::uint64_t>(rej);
        applied.store(b + 1, std::memory_order_release);

        for (int e = 0; e < job.radii; e++) {
            if (!bdsrun(w, y.data(), n, job.M, job.eps[e], &out)) {
                failed.store(1, std::memory_order_relaxed);
                break;
            }
            for (int m = 2; m <= job.M; m++) {
                std::size_t at = static_cast<std::size_t>(e) * cols + (m - 2);
                mine[at] += std::fabs(out.w[m]) >= std::fabs(job.w[at]);
            }
            std::int64_t done = calls.fetch_add(1, std::memory_order_relaxed) + 1;
            if (job.progress)
                job.progress(done);
        }
    }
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
    fkcsettings cap{};
    cap.threads = job.threads;
    std::int64_t want = fkcthreads(&cap);
    if (want > job.B)
        want = job.B > 0 ? job.B : 1;
    run r(job, start);
    std::size_t cells = static_cast<std::size_t>(job.radii) * r.cols;
    r.hits.assign(static_cast<std::size_t>(want), std::vector<std::int64_t>(cells, 0));
    r.copies.assign(static_cast<std::size_t>(want), std::vector<double>(static_cast<std::size_t>(job.n)));
    std::vector<std::thread> crew;
    for (int s = 1; s < want; s++) {
        try {
            crew.emplace_back(&run::guarded, &r, s);
        } catch (...) {
            break; /* fewer threads: the ones there take every reordering */
        }
    }
    r.guarded(0);
    for (std::thread &t : crew)
        t.join();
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
