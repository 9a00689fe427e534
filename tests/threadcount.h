/* How many threads this process has now, for the tests that hold a call
 * to leaving none behind. */
#ifndef VELMORA_TESTS_THREADCOUNT_H
#define VELMORA_TESTS_THREADCOUNT_H

#include <dirent.h>

#include <thread>

/* The threads of this process now (after one thread made and joined,
 * so that a sanitizer's own thread, made with the first, is counted). */
inline int threadsnow()
{
    static bool warm = (std::thread([] {}).join(), true);
    (void)warm;
    int count = 0;
    if (DIR *d = opendir("/proc/self/task")) {
        while (dirent *e = readdir(d))
            count += e->d_name[0] != '.';
        closedir(d);
    }
    return count;
}

#endif
