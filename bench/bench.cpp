/*
 * Benchmark of the BDS test: one TestBds_C call through the stand-in host's
 * loader, as the interpreter makes it, against the floor of writing and
 * then reading the pair grid once, with the stages of the call, the
 * reference routine, the definition oracle and the peak memory.
 *
 *   velmora_bench           the table for n = 1,000 ... 30,000
 *   velmora_bench --large   also n = 250,000, M = 16, eps = sd, once
 *   velmora_bench --quick   n = 1,000 and 5,000 only
 */
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "../corr/fkc.h"
#include "../corr/profile.h"
#include "../stat/sd.h"
#include "../standin/standin.h"
#include "../tests/oracle.h"
#include "../tests/series.h"

using clk = std::chrono::steady_clock;

static double seconds(clk::time_point a, clk::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

template <class F> static double median(int reps, F f)
{
    std::vector<double> t;
    for (int r = 0; r < reps; r++) {
        auto a = clk::now();
        f();
        t.push_back(seconds(a, clk::now()));
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

static long statuskb(const char *key)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0)
            return std::atol(line.c_str() + std::strlen(key));
    return 0;
}

/* Resets the peak resident size to the current one. */
static void resetpeak()
{
    int fd = open("/proc/self/clear_refs", O_WRONLY);
    if (fd >= 0) {
        if (write(fd, "5", 1) != 1)
            std::perror("clear_refs");
        close(fd);
    }
}

static std::uint64_t gridwords(int n)
{
    std::uint64_t w = 0;
    for (int k = 0; k <= n; k++)
        w += k / 15 + 1;
    return w;
}

/* Write every word of a grid of G(n) words once, then read them all once. */
static double floortime(int n, int reps)
{
    std::vector<std::uint16_t> grid(gridwords(n));
    volatile std::uint64_t sink = 0;
    return median(reps, [&] {
        std::fill(grid.begin(), grid.end(), static_cast<std::uint16_t>(n & 0x7FFF));
        std::uint64_t s = 0;
        for (std::uint16_t w : grid)
            s += w;
        sink = sink + s;
    });
}

struct Host {
    OxModule *mod;
    OxFunction test, release;
    double call(const std::vector<double> &x, int M, double eps, std::vector<double> *w)
    {
        OxValue args[3] = {};
        ox_setmatrix(&args[0], 1, static_cast<int>(x.size()), x.data());
        ox_setint(&args[1], M);
        ox_setdouble(&args[2], eps);
        OxValue rtn{};
        auto a = clk::now();
        ox_call(test, "TestBds_C", &rtn, args, 3);
        double t = seconds(a, clk::now());
        if (w && OxTypeCode(&rtn, 0) == OX_MATRIX)
            w->assign(OxMat(&rtn, 0)[0], OxMat(&rtn, 0)[0] + OxMatc(&rtn, 0));
        ox_clear(&rtn);
        ox_clear(&args[0]);
        return t;
    }
    void free()
    {
        OxValue rtn{};
        ox_call(release, "BdsFree_C", &rtn, nullptr, 0);
    }
};


static void row(Host &host, int n, int M, double mult, bool references)
{
    std::vector<double> x = normalseries(20261221 + n, n);
    double eps = mult * samplesd(x.data(), static_cast<int>(x.size()));
    int reps = n <= 5000 ? 7 : n <= 10000 ? 5 : n <= 30000 ? 3 : 1;

    host.free();
    long before = statuskb("VmRSS:");
    resetpeak();
    host.call(x, M, eps, nullptr); /* makes the work arrays */
    long peak = statuskb("VmHWM:") - before;
    double call = median(reps, [&] { host.call(x, M, eps, nullptr); });
    host.free();

    /* the stages, from the benchmark's own copy of the routines */
    std::vector<double> c(M + 1);
    double k, parts[PROF_STAGES], sum[PROF_STAGES] = {};
    fkc(x.data(), n, &k, c.data(), M, M - 1, eps);
    for (int r = 0; r < reps; r++) {
        profile_reset();
        fkc(x.data(), n, &k, c.data(), M, M - 1, eps);
        profile_read(parts);
        for (int s = 0; s < PROF_STAGES; s++)
            sum[s] += parts[s] / reps;
    }
    freeall();

    double fl = floortime(n, reps);
    std::printf("%7d %3d %5.1f %9.2f |%7.2f %7.2f %8.2f %6.2f %11.2f | %7.3f %7.1f", n, M, mult, call * 1e3,
                sum[PROF_CLEAR] * 1e3, sum[PROF_SORT] * 1e3, sum[PROF_PAIRS] * 1e3, sum[PROF_MASKS] * 1e3,
                sum[PROF_RAISE] * 1e3, fl * 1e3, call / fl);
    if (references) {
        int saved = dup(1), null = open("/dev/null", O_WRONLY);
        std::fflush(stdout);
        dup2(null, 1);
        double slow = median(1, [&] { fkc_slow(x.data(), n, &k, c.data(), M, M - 1, eps); });
        std::fflush(stdout);
        dup2(saved, 1);
        close(null);
        close(saved);
        freeall();
        double oracle = median(1, [&] { oracle_bds(x, M, eps); });
        std::printf(" %8.1f %8.1f", slow / call, oracle / call);
    } else {
        std::printf(" %8s %8s", "", "");
    }
    std::printf(" | %8.1f %8.1f\n", peak / 1024.0, gridwords(n) * 2 / 1048576.0);
    std::fflush(stdout);
}

int main(int argc, char **argv)
{
    /* large blocks always come from mmap and go back on free, so that the
     * peak of each case is its own */
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    bool large = false, quick = false;
    for (int a = 1; a < argc; a++) {
        large = large || std::strcmp(argv[a], "--large") == 0;
        quick = quick || std::strcmp(argv[a], "--quick") == 0;
    }
    Host host{ox_load(VELMORA_MODULE), nullptr, nullptr};
    if (!host.mod) {
        std::fprintf(stderr, "%s\n", ox_lasterror());
        return 1;
    }
    host.test = ox_find(host.mod, "TestBds_C");
    host.release = ox_find(host.mod, "BdsFree_C");

    std::printf("times in ms; stages from the benchmark's profiled copy (raising and counting are one sweep);\n"
                "floor = write then read the G(n) words of the grid; slow/x and oracle/x: the reference routine\n"
                "and the definition oracle as multiples of the call; peak MB: resident growth of the first call\n");
    std::printf("%7s %3s %5s %9s |%7s %7s %8s %6s %11s | %7s %7s %8s %8s | %8s %8s\n", "n", "M", "eps/sd", "call",
                "clear", "sort", "pairs", "masks", "raise+count", "floor", "/floor", "slow/x", "oracle/x", "peak MB",
                "grid MB");
    std::vector<int> sizes = quick ? std::vector<int>{1000, 5000} : std::vector<int>{1000, 5000, 10000, 30000};
    for (int n : sizes)
        for (int M : {5, 16})
            for (double mult : {0.5, 1.0, 2.0})
                row(host, n, M, mult, n <= 5000);
    if (large)
        row(host, 250000, 16, 1.0, false);
    ox_unload(host.mod);
    return 0;
}
