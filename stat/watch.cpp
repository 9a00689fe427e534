/* The interruptible run, panel and plan: the work on a thread of its own
 * and the calling thread's watch. */
#include "run.h"

#include "../corr/fkc.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

/* Below this many values times test calls a run is over in a few
 * milliseconds: a thread of its own would cost it a good part of that. */
constexpr double WATCHED = 1e5;

/* work(stop) on a thread of its own while the calling thread asks
 * interrupted(context) every WATCHMS and sets *stop when it answers true;
 * stopped when it did.  Without a thread to spare (or one that cannot be
 * made ready: fkcthreadready), work(nullptr) on the calling thread.  A
 * failure of the work is thrown on the calling thread. */
bdsoutcome watched(const std::function<bdsoutcome(std::atomic<int> *)> &work, bool (*interrupted)(void *),
                   void *context)
{
    std::atomic<int> stop{0};
    bdsoutcome outcome = bdsoutcome::stopped;
    std::exception_ptr failure;
    std::mutex lock;
    std::condition_variable ended;
    bool over = false, unready = false;
    std::thread runner;
    try {
        runner = std::thread([&] {
            if (!fkcthreadready())
                unready = true;
            else
                try {
                    outcome = work(&stop);
                } catch (...) {
                    failure = std::current_exception();
                }
            std::lock_guard<std::mutex> hold(lock);
            over = true;
            ended.notify_one();
        });
    } catch (const std::system_error &) {
        return work(nullptr); /* no thread to spare: the work unwatched */
    }
    bool asked = false;
    {
        std::unique_lock<std::mutex> hold(lock);
        while (!ended.wait_for(hold, std::chrono::milliseconds(WATCHMS), [&] { return over; })) {
            if (asked)
                continue;
            hold.unlock();
            asked = interrupted(context);
            hold.lock();
            if (asked)
                stop.store(1);
        }
    }
    runner.join();
    if (unready)
        return work(nullptr);
    if (failure)
        std::rethrow_exception(failure);
    return asked ? bdsoutcome::stopped : outcome;
}

} // namespace

bdsoutcome watchedrun(const double *x, std::int64_t n, bdsrequest rq, const argnames &names, bdsreport *out,
                      std::string *error, bool (*interrupted)(void *), void *context)
{
    fkcthreadready(); /* the calling thread's, where the run's failure is thrown */
    if (static_cast<double>(n) * static_cast<double>(requestcalls(rq)) < WATCHED)
        return bdsreportrun(x, n, rq, names, out, error);
    return watched(
        [&](std::atomic<int> *stop) {
            rq.stop = stop;
            return bdsreportrun(x, n, rq, names, out, error);
        },
        interrupted, context);
}

bdsoutcome watchedplan(const double *x, std::int64_t n, bdsrequest rq, const argnames &names, runplan *out,
                       std::string *error, bool (*interrupted)(void *), void *context)
{
    fkcthreadready();
    if (static_cast<double>(n) < WATCHED)
        return planoutcome(x, n, rq, names, out, error);
    return watched(
        [&](std::atomic<int> *stop) {
            rq.stop = stop;
            return planoutcome(x, n, rq, names, out, error);
        },
        interrupted, context);
}

bdsoutcome watchedpanel(const std::vector<panelseries> &panel, bdsrequest rq, const argnames &names,
                        std::vector<bdsreport> *out, std::string *error, std::size_t *which,
                        bool (*interrupted)(void *), void *context)
{
    fkcthreadready();
    double values = 0;
    for (const panelseries &s : panel)
        values += static_cast<double>(s.n);
    if (values * static_cast<double>(requestcalls(rq)) < WATCHED)
        return panelrun(panel, rq, names, out, error, which);
    return watched(
        [&](std::atomic<int> *stop) {
            rq.stop = stop;
            return panelrun(panel, rq, names, out, error, which);
        },
        interrupted, context);
}
