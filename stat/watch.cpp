/* The interruptible run: the work thread and the calling thread's watch. */
#include "frontend.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

/* Below this many values times test calls a run is over in a few
 * milliseconds: a thread of its own would cost it a good part of that. */
constexpr double WATCHED = 1e5;

} // namespace

bdsoutcome watchedrun(const double *x, std::int64_t n, bdsrequest rq, const argnames &names, bdsreport *out,
                      std::string *error, bool (*interrupted)(void *), void *context)
{
    if (static_cast<double>(n) * static_cast<double>(requestcalls(rq)) < WATCHED)
        return bdsreportrun(x, n, rq, names, out, error);
    std::atomic<int> stop{0};
    rq.stop = &stop;
    bdsoutcome outcome = bdsoutcome::stopped;
    std::exception_ptr failure;
    std::mutex lock;
    std::condition_variable ended;
    bool over = false;
    std::thread runner;
    try {
        runner = std::thread([&] {
            try {
                outcome = bdsreportrun(x, n, rq, names, out, error);
            } catch (...) {
                failure = std::current_exception();
            }
            std::lock_guard<std::mutex> hold(lock);
            over = true;
            ended.notify_one();
        });
    } catch (const std::system_error &) {
        rq.stop = nullptr; /* no thread to spare: the run unwatched */
        return bdsreportrun(x, n, rq, names, out, error);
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
    if (failure)
        std::rethrow_exception(failure);
    return asked ? bdsoutcome::stopped : outcome;
}
