/* The bound benchmark's processes and timings: the program run on a file
 * as a user runs it, the floor of one memset and one summing read of a
 * grid's words, busy processes that occupy every processor, medians. */
#ifndef VELMORA_BENCH_BOUNDPROCESS_H
#define VELMORA_BENCH_BOUNDPROCESS_H

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <sys/types.h>

/* The median of v (0 when empty). */
inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

/* Writes x one value a line (17 significant digits) to a new temporary
 * file; its path, or "" when it cannot be written. */
std::string writeseries(const std::vector<double> &x);

/* Seconds from starting `program args...` (its output to /dev/null) to its
 * exit; negative when it could not run or failed. */
double runprogram(const char *program, const std::vector<std::string> &args);

/* Seconds for one memset and one summing read of `words` 16-bit words. */
double floortime(std::vector<std::uint16_t> &grid);

/* `count` processes that spin until killed. */
std::vector<pid_t> startbusy(int count);
void stopbusy(const std::vector<pid_t> &pids);

#endif
