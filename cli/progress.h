/* A progress line on stderr while the program's calls run, when stderr is
 * a terminal: a bar of the calls done, their count and the time left, or,
 * before the first call has ended, the seconds it has taken so far.  A
 * thread of its own redraws it, so that it moves during one long call.
 * While it is shown, an interrupt (Ctrl-C: a signal, or on Windows the
 * console's control event) clears it before the program ends with status
 * 130. */
#ifndef VELMORA_CLI_PROGRESS_H
#define VELMORA_CLI_PROGRESS_H

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>

class progressline {
  public:
    explicit progressline(std::int64_t total);
    ~progressline(); /* stops the redrawing and clears the line */
    progressline(const progressline &) = delete;
    progressline &operator=(const progressline &) = delete;

    /* k more calls have ended. */
    void step(std::int64_t k = 1);

  private:
    using clock = std::chrono::steady_clock;
    void run();
    void draw();

    std::int64_t total;
    bool on;
    std::atomic<std::int64_t> ended{0};
    clock::time_point begin;
    std::mutex lock;
    std::condition_variable wake;
    bool stop = false;
    std::thread ticker;
    bool handling = false; /* the interrupt handler is ours */
};

#endif
