/* The progress line: redrawn every tenth of a second and after each call. */
#include "progress.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>

Progress::Progress(int total) : total_(total), on_(total > 0 && isatty(2)), begin_(clock::now())
{
    if (!on_)
        return;
    try {
        ticker_ = std::thread([this] { run(); });
    } catch (...) {
        /* without a thread the line still moves after each call */
    }
}

Progress::~Progress()
{
    if (!on_)
        return;
    {
        std::lock_guard<std::mutex> hold(lock_);
        stop_ = true;
    }
    wake_.notify_one();
    if (ticker_.joinable())
        ticker_.join();
    std::fprintf(stderr, "\r%*s\r", 60, "");
    std::fflush(stderr);
}

void Progress::step()
{
    done_++;
    if (on_ && done_ == total_) {
        std::lock_guard<std::mutex> hold(lock_);
        draw();
    }
}

void Progress::run()
{
    std::unique_lock<std::mutex> hold(lock_);
    while (!wake_.wait_for(hold, std::chrono::milliseconds(100), [this] { return stop_; }))
        draw();
}

/* Called with lock_ held. */
void Progress::draw()
{
    int done = done_;
    double spent = std::chrono::duration<double>(clock::now() - begin_).count();
    int width = 30, filled = static_cast<int>(static_cast<long>(width) * done / total_);
    std::fprintf(stderr, "\r[%.*s%*s] %d/%d  ", filled, "##############################", width - filled, "", done,
                 total_);
    if (done > 0)
        std::fprintf(stderr, "%.0fs left   ", std::ceil(spent * (total_ - done) / done));
    else
        std::fprintf(stderr, "%.0fs so far   ", std::floor(spent));
    std::fflush(stderr);
}
