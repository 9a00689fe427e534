/* The progress line: redrawn every tenth of a second, and once more when
 * the last call is done. */
#include "progress.h"

#if defined(_WIN32)
#include <io.h>
#include <windows.h>
#else
#include <csignal>
#include <unistd.h>
#endif

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>

/* The line as the interrupt handler sees it: its width on the terminal
 * (0: none shown), and whether the handler has cleared it for good. */
static std::atomic<int> shownwidth{0};
static std::atomic<bool> interrupted{false};
static const int widest = 120; /* the line is some 75 characters at most */

/* Blanks over the line, written with write(2) alone: safe in a handler. */
static void clearline()
{
    char line[widest + 2];
    int w = shownwidth.load();
    line[0] = '\r';
    for (int i = 1; i <= w; i++)
        line[i] = ' ';
    line[w + 1] = '\r';
    if (w > 0 && write(2, line, static_cast<size_t>(w) + 2) < 0)
        return;
}

/* Once, on whichever thread the interrupt finds (a second interrupt sent
 * to the process group may find another while the first is here). */
static void oninterrupt()
{
    if (interrupted.exchange(true))
        return;
    clearline();
    _exit(130);
}

#if defined(_WIN32)
/* Ctrl-C and Ctrl-Break, on the thread the console starts for them */
static BOOL WINAPI oncontrol(DWORD event)
{
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT)
        return FALSE;
    oninterrupt();
    return TRUE;
}

static bool catchinterrupts()
{
    return SetConsoleCtrlHandler(oncontrol, TRUE) != 0;
}

static void releaseinterrupts()
{
    SetConsoleCtrlHandler(oncontrol, FALSE);
}
#else
extern "C" void onsignal(int)
{
    oninterrupt();
}

static struct sigaction before; /* what SIGINT did before ours (one progress line at a time) */

/* an interrupt that the program's caller ignores stays ignored */
static bool catchinterrupts()
{
    struct sigaction act {};
    act.sa_handler = onsignal;
    sigemptyset(&act.sa_mask);
    return sigaction(SIGINT, nullptr, &before) == 0 && before.sa_handler != SIG_IGN &&
           sigaction(SIGINT, &act, nullptr) == 0;
}

static void releaseinterrupts()
{
    sigaction(SIGINT, &before, nullptr);
}
#endif

progressline::progressline(std::int64_t total) : total(total), on(total > 0 && isatty(2)), begin(clock::now())
{
    if (!on)
        return;
    handling = catchinterrupts();
    try {
        ticker = std::thread([this] { run(); });
    } catch (...) {
        /* without a thread the line is drawn once, when the last call is done */
    }
}

progressline::~progressline()
{
    if (!on)
        return;
    {
        std::lock_guard<std::mutex> hold(lock);
        stop = true;
    }
    wake.notify_one();
    if (ticker.joinable())
        ticker.join();
    clearline();
    shownwidth = 0;
    if (handling)
        releaseinterrupts();
}

void progressline::step(std::int64_t k)
{
    std::int64_t done = ended += k;
    if (on && done == total) {
        std::lock_guard<std::mutex> hold(lock);
        draw();
    }
}

void progressline::run()
{
    std::unique_lock<std::mutex> hold(lock);
    while (!wake.wait_for(hold, std::chrono::milliseconds(100), [this] { return stop; }))
        draw();
}

/* Called with lock held: the line made whole, then written at once. */
void progressline::draw()
{
    std::int64_t done = ended;
    double spent = std::chrono::duration<double>(clock::now() - begin).count();
    const int width = 30;
    int filled = static_cast<int>(width * std::min(1.0, static_cast<double>(done) / static_cast<double>(total)));
    char line[widest + 1];
    int len = std::snprintf(line, sizeof line, "\r[%.*s%*s] %" PRId64 "/%" PRId64 "  ", filled,
                            "##############################", width - filled, "", done, total);
    double left = std::ceil(spent * static_cast<double>(total - done) / static_cast<double>(done > 0 ? done : 1));
    if (len > 0 && len < widest)
        len += done > 0 ? std::snprintf(line + len, sizeof line - len, "%.0fs left   ", left)
                        : std::snprintf(line + len, sizeof line - len, "%.0fs so far   ", std::floor(spent));
    len = std::min(len, widest);
    if (len <= 1 || interrupted)
        return;
    shownwidth = std::max(shownwidth.load(), len - 1);
    if (write(2, line, static_cast<size_t>(len)) < 0)
        return;
}
