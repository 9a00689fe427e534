/* Threads inside one call: parts of the work on threads beside the
 * calling one, every part ended before the call returns.  The threads are
 * made for the call and joined by it, or kept by a crew between calls,
 * waiting blocked.  Every wait blocks after a short spin. */
#ifndef VELMORA_THREADS_H
#define VELMORA_THREADS_H

#include <atomic>

/* A wait blocks on a futex on Linux, on Windows' condition variable, and
 * elsewhere (macOS, the BSDs) on a POSIX one: the portable wait, which
 * VELMORA_PORTABLE_WAIT selects on Linux too, so that it is tested. */
#if defined(__linux__) && !defined(VELMORA_PORTABLE_WAIT)
#define VELMORA_FUTEX 1
#endif

#if defined(_WIN32)
#include <windows.h>
#elif !defined(VELMORA_FUTEX)
#include <pthread.h>
#endif

/* The most threads one call uses. */
constexpr int MAXSLOTS = 256;

/* A count that threads wait on, which only grows: gate_until blocks,
 * after a short spin, until it reaches `want`; whoever raises it calls
 * gate_wake after.  gate_init before first use; a gate needs no release. */
struct gate {
    std::atomic<int> word;
    std::atomic<int> sleepers;
#if defined(_WIN32)
    SRWLOCK lock;
    CONDITION_VARIABLE changed;
#elif !defined(VELMORA_FUTEX)
    pthread_mutex_t lock;
    pthread_cond_t changed;
#endif
};
void gate_init(gate *g, int value);
void gate_until(gate *g, int want);
void gate_wake(gate *g);

/* Threads kept between calls, made as the calls need them. */
struct crew;

/* A crew for calls of at most `most` slots, the calling thread's
 * included; it makes no thread yet.  Through zalloc. */
crew *crew_new(int most);

/* The slots a call on c may use at most. */
int crew_most(const crew *c);

/* Ends every thread of c (each is between parts) and releases c; null is
 * ignored. */
void crew_end(crew *c);

/* Runs part(arg, 0) on the calling thread and part(arg, s) for s = 1 ...
 * slots - 1 on threads of c (made now if c has fewer), or, when c is
 * null, on threads made for this call and joined before it returns; the
 * call returns when every part has ended.  A thread that cannot be made
 * is skipped, its part not run: the parts must share their work so that
 * any subset of them, slot 0 included, does it all.  The calling thread
 * starts its part at once: without c, one thread makes the others
 * meanwhile. */
void runparts(crew *c, int slots, void (*part)(void *arg, int slot), void *arg);

/* The processors this process may run on (at least 1). */
int machinecores();

/* The cap set by the environment variable VELMORA_THREADS (a positive
 * integer), or 0 when it is unset or not one. */
int threadcap();

#endif
