/* Threads behind one small interface: POSIX threads, or the Win32 API on
 * Windows.  Worker stacks are small, since a part needs little, and the
 * address space of a 32-bit process is scarce.
 *
 * The calling thread makes one thread, which makes all the others, so
 * that the calling thread can do its own serial work meanwhile; the
 * threads wait for that work to end before their parts begin. */
#include "threads.h"

#include <atomic>
#include <cstdlib>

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
struct crew;
struct task {
    crew *c;
    int slot;
};
struct crew {
    void (*part)(void *, int);
    void *arg;
    int slots;
    std::atomic<int> go; /* 1 once the calling thread's serial work is done */
    task tasks[MAXSLOTS];
    handle handles[MAXSLOTS];
};
}

constexpr unsigned STACKBYTES = 256 * 1024;

/* Under emscripten a thread is a Web Worker of a pool, and only the
 * module's main thread hands them out: a thread that makes one waits for
 * the main thread to block.  There the calling thread makes them all,
 * each a message to a waiting worker. */
#if defined(__EMSCRIPTEN__)
constexpr bool CALLERMAKESALL = true;
#else
constexpr bool CALLERMAKESALL = false;
#endif

static bool makethread(task *t, handle *h);
static void jointhread(handle h);

static void waitgo(crew *c)
{
    while (!c->go.load(std::memory_order_acquire)) {
#if defined(_WIN32)
        SwitchToThread();
#else
        sched_yield();
#endif
    }
}

/* Slot 1 makes slots 2 ... slots - 1, then runs its part and joins them;
 * every other slot waits and runs its part. */
static void runslot(task *t)
{
    crew *c = t->c;
    int made = 0;
    handle hs[MAXSLOTS];
    if (t->slot == 1 && !CALLERMAKESALL)
        for (int s = 2; s < c->slots; s++) {
            c->tasks[s] = task{c, s};
            if (makethread(&c->tasks[s], &hs[made]))
                made++;
        }
    waitgo(c);
    c->part(c->arg, t->slot);
    for (int k = 0; k < made; k++)
        jointhread(hs[k]);
}

#if defined(_WIN32)
static DWORD WINAPI trampoline(LPVOID p)
{
    runslot(static_cast<task *>(p));
    return 0;
}

static bool makethread(task *t, handle *h)
{
    *h = CreateThread(nullptr, STACKBYTES, trampoline, t, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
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
static void *trampoline(void *p)
{
    runslot(static_cast<task *>(p));
    return nullptr;
}

static bool makethread(task *t, handle *h)
{
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0)
        return false;
    pthread_attr_setstacksize(&attr, STACKBYTES);
    bool made = pthread_create(h, &attr, trampoline, t) == 0;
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

void runparts(int slots, void (*part)(void *, int), void *arg, void (*first)(void *), void *firstarg)
{
    crew c;
    c.part = part;
    c.arg = arg;
    c.slots = slots > MAXSLOTS ? MAXSLOTS : slots;
    c.go.store(0, std::memory_order_relaxed);
    c.tasks[1] = task{&c, 1};
    /* without slot 1 no other thread is made, and slot 0 does it all */
    bool made = c.slots > 1 && makethread(&c.tasks[1], &c.handles[1]);
    int others = 0;
    handle hs[MAXSLOTS];
    if (made && CALLERMAKESALL)
        for (int s = 2; s < c.slots; s++) {
            c.tasks[s] = task{&c, s};
            if (makethread(&c.tasks[s], &hs[others]))
                others++;
        }
    if (first)
        first(firstarg);
    c.go.store(1, std::memory_order_release);
    part(arg, 0);
    if (made)
        jointhread(c.handles[1]);
    for (int k = 0; k < others; k++)
        jointhread(hs[k]);
}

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
