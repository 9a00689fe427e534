/* Threads behind one small interface: POSIX threads, or the Win32 API on
 * Windows.  Worker stacks are small, since a part needs little, and the
 * address space of a 32-bit process is scarce. */
#include "threads.h"

#include <cstdlib>

#if defined(_WIN32)
#include <windows.h>
#else
#include <pthread.h>
#include <sched.h>
#include <unistd.h>
#endif

namespace {
struct task {
    void (*part)(void *, int);
    void *arg;
    int slot;
};
}

constexpr unsigned STACKBYTES = 256 * 1024;

#if defined(_WIN32)
static DWORD WINAPI trampoline(LPVOID p)
{
    task *t = static_cast<task *>(p);
    t->part(t->arg, t->slot);
    return 0;
}

void runparts(int slots, void (*part)(void *, int), void *arg)
{
    if (slots > MAXSLOTS)
        slots = MAXSLOTS;
    task tasks[MAXSLOTS];
    HANDLE handles[MAXSLOTS];
    int made = 0;
    for (int s = 1; s < slots; s++) {
        tasks[s] = task{part, arg, s};
        HANDLE h = CreateThread(nullptr, STACKBYTES, trampoline, &tasks[s], STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
        if (h)
            handles[made++] = h;
    }
    part(arg, 0);
    for (int k = 0; k < made; k++) {
        WaitForSingleObject(handles[k], INFINITE);
        CloseHandle(handles[k]);
    }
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
    task *t = static_cast<task *>(p);
    t->part(t->arg, t->slot);
    return nullptr;
}

void runparts(int slots, void (*part)(void *, int), void *arg)
{
    if (slots > MAXSLOTS)
        slots = MAXSLOTS;
    task tasks[MAXSLOTS];
    pthread_t handles[MAXSLOTS];
    int made = 0;
    pthread_attr_t attr;
    bool attrok = slots > 1 && pthread_attr_init(&attr) == 0;
    if (attrok)
        pthread_attr_setstacksize(&attr, STACKBYTES);
    for (int s = 1; s < slots && attrok; s++) {
        tasks[s] = task{part, arg, s};
        if (pthread_create(&handles[made], &attr, trampoline, &tasks[s]) == 0)
            made++;
    }
    if (attrok)
        pthread_attr_destroy(&attr);
    part(arg, 0);
    for (int k = 0; k < made; k++)
        pthread_join(handles[k], nullptr);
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
