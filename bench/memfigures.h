/* The benchmarks' memory figures on Linux: a field of /proc/self/status in
 * KB, and a reset of the peak resident size to the current one. */
#ifndef VELMORA_BENCH_MEMFIGURES_H
#define VELMORA_BENCH_MEMFIGURES_H

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

/* The value of the status line that starts with key ("VmHWM:"), 0 if none. */
inline long statuskb(const char *key)
{
    std::FILE *f = std::fopen("/proc/self/status", "r");
    char line[256];
    long kb = 0;
    while (f && std::fgets(line, sizeof line, f))
        if (std::strncmp(line, key, std::strlen(key)) == 0)
            kb = std::atol(line + std::strlen(key));
    if (f)
        std::fclose(f);
    return kb;
}

inline void resetpeak()
{
    int fd = open("/proc/self/clear_refs", O_WRONLY);
    if (fd >= 0) {
        if (write(fd, "5", 1) != 1)
            std::perror("clear_refs");
        close(fd);
    }
}

#endif
