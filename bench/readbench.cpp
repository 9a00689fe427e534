/*
 * Benchmark of the program's series reader: a file of a million values,
 * one to a line, read by readseries() and by the floor, one fread of the
 * whole file into one buffer and one strtod per line into a vector of as
 * many doubles as the file has lines.  Each run is a child process of its
 * own, so that its peak resident memory is its own; the figures are the
 * median time and the peak memory above what the child had at its start.
 *
 *   velmora_readbench [LINES]   (default 1,000,000)
 */
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../io/series.h"
#include "../tests/support/seeded.h"
#include "memfigures.h"

using clk = std::chrono::steady_clock;

namespace {

struct readfigures {
    double seconds;
    long kb; /* peak resident memory above the start, in KB */
    std::size_t values;
};

} // namespace



/* One fread of the file, then strtod on each line. */
static std::size_t floorread(const std::string &file)
{
    std::FILE *f = std::fopen(file.c_str(), "rb");
    if (!f)
        return 0;
    std::fseek(f, 0, SEEK_END);
    long size = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    char *buf = static_cast<char *>(std::malloc(static_cast<std::size_t>(size) + 1));
    std::size_t got = buf ? std::fread(buf, 1, static_cast<std::size_t>(size), f) : 0;
    std::fclose(f);
    if (!buf)
        return 0;
    buf[got] = '\0';
    std::size_t lines = 0;
    for (const char *p = buf; (p = static_cast<const char *>(std::memchr(p, '\n', buf + got - p))); p++)
        lines++;
    std::vector<double> x;
    x.reserve(lines);
    for (char *p = buf, *end; p < buf + got; p = end + 1) {
        x.push_back(std::strtod(p, &end));
        end = static_cast<char *>(std::memchr(end, '\n', buf + got - end));
        if (!end)
            break;
    }
    std::free(buf);
    return x.size();
}

static std::size_t readerread(const std::string &file)
{
    std::vector<double> x;
    std::string error;
    if (!readseries({file, ""}, &x, &error)) {
        std::fprintf(stderr, "readbench: %s\n", error.c_str());
        return 0;
    }
    return x.size();
}

/* f run in a child process: its time, its peak memory and its count. */
static readfigures measure(std::size_t (*f)(const std::string &), const std::string &file)
{
    int fds[2];
    if (pipe(fds) != 0)
        return {0, 0, 0};
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        resetpeak();
        long start = statuskb("VmRSS:");
        auto a = clk::now();
        std::size_t n = f(file);
        readfigures got{std::chrono::duration<double>(clk::now() - a).count(), statuskb("VmHWM:") - start, n};
        _exit(write(fds[1], &got, sizeof got) == sizeof got ? 0 : 1);
    }
    close(fds[1]);
    readfigures got{0, 0, 0};
    if (read(fds[0], &got, sizeof got) != sizeof got)
        std::fprintf(stderr, "readbench: a run failed\n");
    close(fds[0]);
    waitpid(pid, nullptr, 0);
    return got;
}

static readfigures median(std::size_t (*f)(const std::string &), const std::string &file, int reps)
{
    std::vector<readfigures> runs;
    for (int r = 0; r < reps; r++)
        runs.push_back(measure(f, file));
    std::sort(runs.begin(), runs.end(), [](const readfigures &a, const readfigures &b) { return a.seconds < b.seconds; });
    return runs[runs.size() / 2];
}

/* LINES normal values, each in its shortest decimal text. */
static std::string writeseries(const std::string &dir, int lines, long *bytes)
{
    std::string file = dir + "/series.txt";
    std::FILE *f = std::fopen(file.c_str(), "wb");
    *bytes = 0;
    if (!f)
        return "";
    Rng rng(1);
    char buf[40];
    for (int i = 0; i < lines; i++) {
        char *end = std::to_chars(buf, buf + sizeof buf - 1, rng.normal()).ptr;
        *end++ = '\n';
        *bytes += std::fwrite(buf, 1, static_cast<std::size_t>(end - buf), f);
    }
    std::fclose(f);
    return file;
}

int main(int argc, char **argv)
{
    int lines = argc > 1 ? std::atoi(argv[1]) : 1000000;
    char dir[] = "/tmp/velmora-readbench-XXXXXX";
    if (lines < 1 || !mkdtemp(dir)) {
        std::fprintf(stderr, "usage: velmora_readbench [LINES]\n");
        return 2;
    }
    long bytes;
    std::string file = writeseries(dir, lines, &bytes);
    const int reps = 5;
    readfigures reader = median(readerread, file, reps), floor = median(floorread, file, reps);
    std::printf("%d lines, %.1f MB; median of %d runs, peak resident memory above the start\n\n", lines,
                bytes / 1e6, reps);
    std::printf("%-8s %10s %10s %8s\n", "", "time", "memory", "values");
    std::printf("%-8s %9.3fs %8.1fMB %8zu\n", "reader", reader.seconds, reader.kb * 1024 / 1e6, reader.values);
    std::printf("%-8s %9.3fs %8.1fMB %8zu\n", "floor", floor.seconds, floor.kb * 1024 / 1e6, floor.values);
    std::printf("%-8s %10.2f %10.2f\n", "ratio", reader.seconds / floor.seconds,
                static_cast<double>(reader.kb) / static_cast<double>(floor.kb));
    unlink(file.c_str());
    rmdir(dir);
    return reader.values == floor.values && reader.values == static_cast<std::size_t>(lines) ? 0 : 1;
}
