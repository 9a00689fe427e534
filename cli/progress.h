/* A progress line on stderr while the program's calls run, when stderr is
 * a terminal: a bar of the calls done, their count and the time left, or,
 * before the first call has ended, the seconds it has taken so far.  A
 * thread of its own redraws it, so that it moves during one long call. */
#ifndef VELMORA_CLI_PROGRESS_H
#define VELMORA_CLI_PROGRESS_H

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

class Progress {
  public:
    explicit Progress(int total);
    ~Progress(); /* stops the redrawing and clears the line */
    Progress(const Progress &) = delete;
    Progress &operator=(const Progress &) = delete;

    /* One more call has ended. */
    void step();

  private:
    using clock = std::chrono::steady_clock;
    void run();
    void draw();

    int total_;
    bool on_;
    std::atomic<int> done_{0};
    clock::time_point begin_;
    std::mutex lock_;
    std::condition_variable wake_;
    bool stop_ = false;
    std::thread ticker_;
};

#endif
