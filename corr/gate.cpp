/* Gates: a spin, then a block on a futex (Linux), on Windows' condition
 * variable, or on a POSIX one (gate.h says which). */
#include "gate.h"

#if defined(VELMORA_FUTEX)
#include <climits>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>
#else
#include <new>
#if defined(_WIN32)
#include <windows.h>
#else
#include <pthread.h>
#endif

/* What a gate keeps in its `sys` room. */
struct waitsys {
#if defined(_WIN32)
    SRWLOCK lock;
    CONDITION_VARIABLE changed;
#else
    pthread_mutex_t lock;
    pthread_cond_t changed;
#endif
};
static_assert(sizeof(waitsys) <= sizeof(gate::sys) && alignof(waitsys) <= alignof(gate),
              "a gate's room holds the system's lock and condition");

static waitsys *sys(gate *g)
{
    return std::launder(reinterpret_cast<waitsys *>(g->sys));
}
#endif

/* How long a wait spins before it blocks: some tens of microseconds (in
 * processor cycles, where the time-stamp counter gives them; else in
 * checks), long enough for the steps of one call to follow each other
 * without a sleep, short beside a scheduler's time slice. */
#if defined(__i386__) || defined(__x86_64__)
constexpr unsigned long long SPINCYCLES = 1ull << 17;

/* true while a wait begun `k` checks ago, at time-stamp `from`, spins on */
static inline bool spinning(int k, unsigned long long from)
{
    __builtin_ia32_pause();
    return (k & 15) != 15 || __builtin_ia32_rdtsc() - from <= SPINCYCLES;
}

static inline unsigned long long spinstart()
{
    return __builtin_ia32_rdtsc();
}
#else
constexpr int SPINCHECKS = 1 << 12;

static inline bool spinning(int k, unsigned long long)
{
    return k < SPINCHECKS;
}

static inline unsigned long long spinstart()
{
    return 0;
}
#endif

void gate_init(gate *g, int value)
{
    g->word.store(value, std::memory_order_relaxed);
    g->sleepers.store(0, std::memory_order_relaxed);
#if !defined(VELMORA_FUTEX)
    waitsys *s = new (g->sys) waitsys;
#if defined(_WIN32)
    InitializeSRWLock(&s->lock);
    InitializeConditionVariable(&s->changed);
#else
    pthread_mutex_init(&s->lock, nullptr);
    pthread_cond_init(&s->changed, nullptr);
#endif
#endif
}

#if defined(VELMORA_FUTEX)
static_assert(sizeof(std::atomic<int>) == sizeof(int), "a futex word");

static int *futexword(gate *g)
{
    return reinterpret_cast<int *>(&g->word);
}

/* Sleeps while the word holds v (or until any wake). */
static void sleepon(gate *g, int v)
{
    syscall(SYS_futex, futexword(g), FUTEX_WAIT_PRIVATE, v, nullptr, nullptr, 0);
}

static void wakeall(gate *g)
{
    syscall(SYS_futex, futexword(g), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
}
#elif defined(_WIN32)
static void sleepon(gate *g, int v)
{
    waitsys *s = sys(g);
    AcquireSRWLockExclusive(&s->lock);
    if (g->word.load(std::memory_order_seq_cst) == v)
        SleepConditionVariableSRW(&s->changed, &s->lock, INFINITE, 0);
    ReleaseSRWLockExclusive(&s->lock);
}

static void wakeall(gate *g)
{
    waitsys *s = sys(g);
    AcquireSRWLockExclusive(&s->lock);
    ReleaseSRWLockExclusive(&s->lock);
    WakeAllConditionVariable(&s->changed);
}
#else
static void sleepon(gate *g, int v)
{
    waitsys *s = sys(g);
    pthread_mutex_lock(&s->lock);
    if (g->word.load(std::memory_order_seq_cst) == v)
        pthread_cond_wait(&s->changed, &s->lock);
    pthread_mutex_unlock(&s->lock);
}

static void wakeall(gate *g)
{
    waitsys *s = sys(g);
    pthread_mutex_lock(&s->lock);
    pthread_mutex_unlock(&s->lock);
    pthread_cond_broadcast(&s->changed);
}
#endif

void gate_until(gate *g, int want)
{
    unsigned long long from = spinstart();
    for (int k = 0; spinning(k, from); k++)
        if (g->word.load(std::memory_order_acquire) >= want)
            return;
    /* the count of sleepers is raised before the word is read again, and
     * a waker reads the count after it changed the word: one of the two
     * sees the other */
    g->sleepers.fetch_add(1, std::memory_order_seq_cst);
    for (;;) {
        int v = g->word.load(std::memory_order_seq_cst);
        if (v >= want)
            break;
        sleepon(g, v);
    }
    g->sleepers.fetch_sub(1, std::memory_order_relaxed);
}

void gate_wake(gate *g)
{
    if (g->sleepers.load(std::memory_order_seq_cst) > 0)
        wakeall(g);
}
