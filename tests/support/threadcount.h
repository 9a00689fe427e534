/* How many threads this process has now, for the tests that hold a call
 * to leaving none behind. */
#ifndef VELMORA_TESTS_THREADCOUNT_H
#define VELMORA_TESTS_THREADCOUNT_H

#if defined(_WIN32)
#include <windows.h>
#include <tlhelp32.h>
#else
#include <dirent.h>
#endif

#include <thread>

/* The threads of this process now (after one thread made and joined,
 * so that a sanitizer's own thread, made with the first, is counted):
 * the entries of /proc/self/task, or on Windows those of a snapshot of
 * the system's threads that are this process's. */
inline int threadsnow()
{
    static bool warm = (std::thread([] {}).join(), true);
    (void)warm;
    int count = 0;
#if defined(_WIN32)
    HANDLE all = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (all == INVALID_HANDLE_VALUE)
        return 0;
    THREADENTRY32 t;
    t.dwSize = sizeof t;
    for (BOOL more = Thread32First(all, &t); more; more = Thread32Next(all, &t))
        count += t.th32OwnerProcessID == GetCurrentProcessId();
    CloseHandle(all);
#else
    if (DIR *d = opendir("/proc/self/task")) {
        while (dirent *e = readdir(d))
            count += e->d_name[0] != '.';
        closedir(d);
    }
#endif
    return count;
}

#endif
