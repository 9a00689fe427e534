/* Threads behind one small interface: POSIX threads, or the Win32 API on
 * Windows; the waits are gates (gate.h).
 * Worker stacks are small, since a part needs little, and the address
 * space of a 32-bit process is scarce.
 *
 * A call without a crew makes one thread, which makes all the others, so
 * that the calling thread starts its own part at once.  A crew's threads
 * each wait on a gate of their own for the next part, woken as a tree,
 * and the last part to end wakes the caller. */
#include "threads.h"

#include <atomic>
#include <cstdlib>
#include <exception>

#include "fkc.h"
#include "gate.h"
#include "memory.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <pthread.h>
#include <sched.h>
#include <unistd.h>
#endif

/* The module loads on every glibc from 2.17: the thread functions are
 * bound to their first versions, which glibc keeps for ever (since 2.34 in
 * libc itself, before that in libpthread, which the module also names),
 * not to the versions of 2.34 that a new toolchain picks.  (A sanitizer's
 * own thread functions take their place in the sanitizer builds.) */
#if defined(__linux__) && defined(__x86_64__) && defined(__GLIBC__) && !defined(VELMORA_SANITIZED)
__asm__(".symver pthread_create,pthread_create@GLIBC_2.2.5");
__asm__(".symver pthread_join,pthread_join@GLIBC_2.2.5");
__asm__(".symver pthread_attr_init,pthread_attr_init@GLIBC_2.2.5");
__asm__(".symver pthread_attr_destroy,pthread_attr_destroy@GLIBC_2.2.5");
__asm__(".symver pthread_attr_setstacksize,pthread_attr_setstacksize@GLIBC_2.2.5");
#endif

namespace {
#if defined(_WIN32)
using handle = HANDLE;
#else
using handle = pthread_t;
#endif

struct job {
    void (*part)(void *, int);
    void *arg;
    int slots;
};

/* One thread of a crew: its slot, and a gate that counts the parts it
 * has been given. */
struct member {
    crew *c;
    int slot;
    handle h;
    gate go;
    bool ready; /* set by the thread before it counts itself started */
};

/* One thread made for a single call. */
struct helper {
    const job *j;
    int slot;
};
} // namespace

struct crew {
    int most;
    int made; /* threads made: slots 1 ... made */
    job j;
    int others; /* the crew's threads in the present call: slots 1 ... others */
    std::atomic<int> quit;
    gate ended; /* parts of the present call that have ended */
    member *members; /* most of them; [0] unused */
};

constexpr unsigned STACKBYTES = sizeof(void *) >= 8 ? 1024 * 1024 : 256 * 1024;

/* Under emscripten a thread is a Web Worker of a pool, and only the
 * module's main thread hands them out: a thread that makes one waits for
 * the main thread to block.  There the calling thread makes them all,
 * each a message to a waiting worker.  (A crew's threads are made by the
 * calling thread everywhere.) */
#if defined(__EMSCRIPTEN__)
constexpr bool CALLERMAKESALL = true;
#else
constexpr bool CALLERMAKESALL = false;
#endif

template <void *(*body)(void *)> static bool makethread(void *arg, handle *h);
static void jointhread(handle h);

/* Gives slot s of c its next part.  Waking a sleeping thread can cost
 * the waker tens of microseconds (most on a virtual machine), so a call
 * wakes its crew as a tree: the caller slots 1 and 2, slot s then slots
 * 2s + 1 and 2s + 2, each before its own part.  The caller starts its part
 * after two wakes, not one per thread. */
static void give(crew *c, int s)
{
    c->members[s].go.word.fetch_add(1, std::memory_order_acq_rel);
    gate_wake(&c->members[s].go);
}

static void givechildren(crew *c, int s)
{
    for (int child = 2 * s + 1; child <= 2 * s + 2 && child <= c->others; child++)
        give(c, child);
}

bool fkcthreadready()
{
    /* blocks of every small size, made and let go: the block below is
     * then taken from what this thread has just let go, never from a
     * heap that has run out */
    constexpr int SIZES = 64, STEP = 16;
    void *made[SIZES];
    int k = 0;
    while (k < SIZES && (made[k] = std::malloc(static_cast<std::size_t>(k + 1) * STEP)))
        k++;
    for (int i = 0; i < k; i++)
        std::free(made[i]);
    if (k < SIZES)
        return false;
    volatile int used = std::uncaught_exceptions(); /* a pure function: kept only when its value is used */
    (void)used;
    return true;
}

/* A crew's thread: each part it is given, until the crew ends. */
static void *keptloop(void *p)
{
    member *me = static_cast<member *>(p);
    crew *c = me->c;
    me->ready = fkcthreadready();
    c->ended.word.fetch_add(1, std::memory_order_acq_rel); /* started: grow waits for it */
    gate_wake(&c->ended);
    if (!me->ready)
        return nullptr;
    for (int given = 1;; given++) {
        gate_until(&me->go, given);
        if (c->quit.load(std::memory_order_acquire))
            return nullptr;
        givechildren(c, me->slot);
        c->j.part(c->j.arg, me->slot);
        c->ended.word.fetch_add(1, std::memory_order_acq_rel);
        gate_wake(&c->ended);
    }
}

/* Slot 1 of a call without a crew makes slots 2 ... slots - 1, then runs
 * its part and joins them; every other slot runs its part. */
static void *helperpart(void *p)
{
    if (!fkcthreadready())
        return nullptr; /* its part not run, as if it had not been made */
    helper *t = static_cast<helper *>(p);
    const job *j = t->j;
    int made = 0;
    handle hs[MAXSLOTS];
    helper more[MAXSLOTS];
    if (t->slot == 1 && !CALLERMAKESALL)
        for (int s = 2; s < j->slots; s++) {
            more[made] = helper{j, s};
            if (makethread<helperpart>(&more[made], &hs[made]))
                made++;
        }
    j->part(j->arg, t->slot);
    for (int k = 0; k < made; k++)
        jointhread(hs[k]);
    return nullptr;
}

crew *crew_new(int most)
{
    most = most < 1 ? 1 : most > MAXSLOTS ? MAXSLOTS : most;
    crew *c = static_cast<crew *>(zalloc(1, sizeof(crew)));
    c->members = static_cast<member *>(zalloc(static_cast<unsigned>(most), sizeof(member)));
    c->most = most;
    gate_init(&c->ended, 0);
    return c;
}

void crew_end(crew *c)
{
    if (!c)
        return;
    c->quit.store(1, std::memory_order_release);
    for (int s = 1; s <= c->made; s++)
        give(c, s);
    for (int s = 1; s <= c->made; s++)
        jointhread(c->members[s].h);
    std::free(c->members);
    std::free(c);
}

/* Makes c's threads up to slot `slots` - 1, as far as they can be made
 * and made ready (fkcthreadready), one at a time. */
static void grow(crew *c, int slots)
{
    while (c->made + 1 < slots) {
        member *m = &c->members[c->made + 1];
        m->c = c;
        m->slot = c->made + 1;
        gate_init(&m->go, 0);
        c->ended.word.store(0, std::memory_order_relaxed);
        if (!makethread<keptloop>(m, &m->h))
            return;
        gate_until(&c->ended, 1);
        if (!m->ready) {
            jointhread(m->h);
            return;
        }
        c->made++;
    }
}

static void runkept(crew *c, int slots, void (*part)(void *, int), void *arg)
{
    if (slots > c->most)
        slots = c->most;
    grow(c, slots);
    int others = slots - 1 < c->made ? slots - 1 : c->made;
    c->j = job{part, arg, slots};
    c->others = others;
    c->ended.word.store(0, std::memory_order_relaxed);
    givechildren(c, 0);
    part(arg, 0);
    gate_until(&c->ended, others);
}

void runparts(crew *c, int slots, void (*part)(void *, int), void *arg)
{
    if (slots > MAXSLOTS)
        slots = MAXSLOTS;
    if (slots <= 1) {
        part(arg, 0);
        return;
    }
    if (c) {
        runkept(c, slots, part, arg);
        return;
    }
    job j{part, arg, slots};
    helper first{&j, 1};
    handle h;
    /* without slot 1 no other thread is made, and slot 0 does it all */
    bool made = makethread<helperpart>(&first, &h);
    int others = 0;
    handle hs[MAXSLOTS];
    helper more[MAXSLOTS];
    if (made && CALLERMAKESALL)
        for (int s = 2; s < slots; s++) {
            more[others] = helper{&j, s};
            if (makethread<helperpart>(&more[others], &hs[others]))
                others++;
        }
    part(arg, 0);
    if (made)
        jointhread(h);
    for (int k = 0; k < others; k++)
        jointhread(hs[k]);
}

#if defined(_WIN32)
template <void *(*body)(void *)> static DWORD WINAPI trampoline(LPVOID p)
{
    body(p);
    return 0;
}

template <void *(*body)(void *)> static bool makethread(void *arg, handle *h)
{
    *h = CreateThread(nullptr, STACKBYTES, trampoline<body>, arg, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    return *h != nullptr;
}

static void jointhread(handle h)
{
    WaitForSingleObject(h, INFINITE);
    CloseHandle(h);
}

int machinecores()
{
    DWORD_PTR process = 0, system = 0;
    int count = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system))
        for (; process; process &= process - 1)
            count++;
    if (count <= 0) {
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        count = static_cast<int>(info.dwNumberOfProcessors);
    }
    return count > 0 ? count : 1;
}
#else
template <void *(*body)(void *)> static bool makethread(void *arg, handle *h)
{
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0)
        return false;
    pthread_attr_setstacksize(&attr, STACKBYTES);
    bool made = pthread_create(h, &attr, body, arg) == 0;
    pthread_attr_destroy(&attr);
    return made;
}

static void jointhread(handle h)
{
    pthread_join(h, nullptr);
}

int machinecores()
{
    int count = 0;
#if defined(__linux__)
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        count = CPU_COUNT(&set);
#endif
    if (count <= 0)
        count = static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN));
    return count > 0 ? count : 1;
}
#endif

int threadcap()
{
    const char *s = std::getenv("VELMORA_THREADS");
    if (!s || !*s)
        return 0;
    char *end;
    long v = std::strtol(s, &end, 10);
    if (*end || v < 1)
        return 0;
    return v > MAXSLOTS ? MAXSLOTS : static_cast<int>(v);
}
