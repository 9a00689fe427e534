/*
 * Benchmark of the BDS test: one TestBds_C call through the stand-in host's
 * loader, as the interpreter makes it, on all the threads it earns and on
 * one (VELMORA_THREADS=1), against the floor of writing and then reading a
 * whole pair grid once, with the stages of the call, the reference
 * routine, the definition oracle and the peak memory.
 *
 *   velmora_bench           the table for n = 1,000 ... 30,000
 *   velmora_bench --large   also n = 250,000, 1,000,000, 3,000,000 and 10,000,000,
 *                           M = 16, eps = sd (from 3,000,000 on all threads only,
 *                           one call, the first: no stages, no one-thread call)
 *   velmora_bench --quick   n = 1,000 and 5,000 only
 *
 * After the table, the time to find the radius for a share of pairs
 * (--eps-pairs) at N = 100,000 and 1,000,000, beside a sort of the points.
 */
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "../corr/band.h"
#include "../corr/fkc.h"
#include "../corr/kernels.h"
#include "../corr/profile.h"
#include "../stat/radius.h"
#include "../stat/sd.h"
#include "../standin/standin.h"
#include "../tests/support/oracle.h"
#include "../tests/support/seeded.h"
#include "memfigures.h"

using clk = std::chrono::steady_clock;

static double seconds(clk::time_point a, clk::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

/* CPU seconds of the whole process, every thread's. */
static double cpuseconds()
{
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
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

struct loadedmodule {
    OxModule *mod;
    OxFunction test, release;
    /* seconds of one call; its CPU seconds into *cpu when not null */
    double call(const std::vector<double> &x, int M, double eps, std::vector<double> *w, double *cpu = nullptr)
    {
        OxValue args[3] = {};
        ox_setmatrix(&args[0], 1, static_cast<int>(x.size()), x.data());
        ox_setint(&args[1], M);
        ox_setdouble(&args[2], eps);
        OxValue rtn{};
        double c0 = cpuseconds();
        auto a = clk::now();
        ox_call(test, "TestBds_C", &rtn, args, 3);
        double t = seconds(a, clk::now());
        if (cpu)
            *cpu = cpuseconds() - c0;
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


/* Sets VELMORA_THREADS for the calls that follow (0: unset). */
static void threads(int cap)
{
    if (cap > 0)
        setenv("VELMORA_THREADS", std::to_string(cap).c_str(), 1);
    else
        unsetenv("VELMORA_THREADS");
}

struct stagetimes {
    double serial, dim1, raise;
};

/* The stages of one call from the benchmark's profiled copy: the serial
 * part (sort, windows, S1 and S2), then the band sweep, once whole and once
 * making dimension 1 alone; raising = the difference. */
static stagetimes stages(const std::vector<double> &x, int M, double eps, int reps, int nthreads)
{
    int n = static_cast<int>(x.size());
    fkcsettings set{};
    set.threads = nthreads;
    workspace *w = workspace_new(&set);
    std::vector<double> c(M + 1);
    double k, parts[PROF_STAGES];
    stagetimes out{0, 0, 0};
    fkc(w, x.data(), n, &k, c.data(), M, M - 1, eps);
    for (int dim1 = 0; dim1 < 2; dim1++) {
        profile_dim1only = dim1;
        double serial = 0, band = 0;
        for (int r = 0; r < reps; r++) {
            profile_reset();
            fkc(w, x.data(), n, &k, c.data(), M, M - 1, eps);
            profile_read(parts);
            serial += (parts[PROF_SETUP] + parts[PROF_SORT] + parts[PROF_PAIRS]) / reps;
            band += parts[PROF_RAISE] / reps;
        }
        if (dim1) {
            out.dim1 = band;
            out.raise -= band;
        } else {
            out.serial = serial;
            out.raise = band;
        }
    }
    profile_dim1only = false;
    workspace_free(w);
    return out;
}

/* Points from which a row is one call on all threads, the first. */
constexpr int ONECALLFROM = 3000000;

static void row(loadedmodule &host, int n, int M, double mult, bool references)
{
    std::vector<double> x = normalseries(20261221 + n, n);
    double eps = mult * samplesd(x.data(), static_cast<int>(x.size()));
    int reps = n <= 5000 ? 7 : n <= 10000 ? 5 : n <= 30000 ? 3 : 1;
    threads(0);
    workspace *probe = workspace_new(nullptr);
    int all = callthreads(probe, n - M + 1, n - M + 1, M);
    workspace_free(probe);

    host.free();
    long before = statuskb("VmRSS:");
    resetpeak();
    double cpu = 0, first = host.call(x, M, eps, nullptr, &cpu); /* makes the work arrays */
    long peak = statuskb("VmHWM:") - before;
    bool onecall = n >= ONECALLFROM;
    double call = onecall ? first : median(reps, [&] { host.call(x, M, eps, nullptr, &cpu); });
    double pairs = 0.5 * (n - M + 1.0) * (n - M);
    threads(1);
    double one = all > 1 && !onecall ? median(reps, [&] { host.call(x, M, eps, nullptr); }) : call;
    host.free();
    threads(0);
    stagetimes none{0, 0, 0};
    stagetimes s1 = onecall ? none : stages(x, M, eps, reps, 1);
    stagetimes sall = all > 1 && !onecall ? stages(x, M, eps, reps, 0) : s1;

    bool fits = gridwords(n) * 2 <= (1ull << 30);
    double fl = fits ? floortime(n, reps) : 0;
    std::printf("%8d %3d %5.1f %3d %9.2f %6.4f", n, M, mult, all, call * 1e3, cpu / pairs * 1e9);
    if (onecall)
        std::printf(" %9s %5s | %7s %7s %7s | %7s %7s", "-", "-", "-", "-", "-", "-", "-");
    else
        std::printf(" %9.2f %5.1f | %7.2f %7.2f %7.2f | %7.2f %7.2f", one * 1e3, one / call, s1.serial * 1e3,
                    s1.dim1 * 1e3, s1.raise * 1e3, sall.dim1 * 1e3, sall.raise * 1e3);
    if (fits)
        std::printf(" | %8.2f %6.2f", fl * 1e3, call / fl);
    else
        std::printf(" | %8s %6s", "-", "-");
    if (references) {
        std::vector<double> c(M + 1);
        double k;
        int saved = dup(1), null = open("/dev/null", O_WRONLY);
        std::fflush(stdout);
        dup2(null, 1);
        workspace *w = workspace_new(nullptr);
        double slow = median(1, [&] { fkc_slow(w, x.data(), n, &k, c.data(), M, M - 1, eps); });
        std::fflush(stdout);
        dup2(saved, 1);
        close(null);
        close(saved);
        workspace_free(w);
        double oracle = median(1, [&] { oracle_bds(x, M, eps); });
        std::printf(" %8.0f %8.0f", slow / call, oracle / call);
    } else {
        std::printf(" %8s %8s", "", "");
    }
    std::printf(" | %8.1f %9.1f\n", peak / 1024.0, gridwords(n) * 2 / 1048576.0);
    std::fflush(stdout);
}

/* The radius for a share of pairs of N normal points, one thread. */
static void sharerow(int N)
{
    std::vector<double> x = normalseries(20260105 + N, N);
    int reps = N <= 100000 ? 7 : 3;
    double sort = median(reps, [&] {
        std::vector<double> y(x);
        std::sort(y.begin(), y.end());
    });
    std::printf("%8d %9.2f", N, sort * 1e3);
    for (double share : {0.001, 0.1, 0.5, 0.9, 0.999})
        std::printf(" %9.2f", median(reps, [&] { pairsradius(x.data(), N, share); }) * 1e3);
    std::printf("\n");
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
    loadedmodule host{ox_load(VELMORA_MODULE), nullptr, nullptr};
    if (!host.mod) {
        std::fprintf(stderr, "%s\n", ox_lasterror());
        return 1;
    }
    host.test = ox_find(host.mod, "TestBds_C");
    host.release = ox_find(host.mod, "BdsFree_C");

    std::printf("kernels: %s; %d processors; times in ms\n", pickkernels(nullptr)->name, fkcthreads(nullptr));
    std::printf("thr: the threads a call uses (its processors, fewer for a short call); all = the call on them,\n"
                "ns/pr = CPU time of the call on all threads (every thread's) per pair of the N points, in ns;\n"
                "1 thr = with VELMORA_THREADS=1, x = all / 1 thr speed-up; stages from the benchmark's profiled\n"
                "copy, on one thread and on all: serial = sort, windows, S1 and S2; dim1 = making the rows of\n"
                "dimension 1; raise = raising and counting; floor = write then read the G(n) words of a whole\n"
                "grid (where it fits in 1 GB); slow/x, oracle/x: the reference routine and the definition oracle\n"
                "as multiples of the call; peak MB: resident growth of the first call; grid MB: the whole grid\n");
    std::printf("%8s %3s %5s %3s %9s %6s %9s %5s | %7s %7s %7s | %7s %7s | %8s %6s %8s %8s | %8s %9s\n", "n",
                "M", "eps/sd", "thr", "all", "ns/pr", "1 thr", "x", "serial", "dim1", "raise", "dim1", "raise",
                "floor", "/floor", "slow/x", "oracle/x", "peak MB", "grid MB");
    std::printf("%8s %3s %5s %3s %9s %6s %9s %5s | %23s | %15s |\n", "", "", "", "", "", "", "", "", "one thread",
                "all threads");
    std::vector<int> sizes = quick ? std::vector<int>{1000, 5000} : std::vector<int>{1000, 5000, 10000, 30000};
    for (int n : sizes)
        for (int M : {5, 16})
            for (double mult : {0.5, 1.0, 2.0})
                row(host, n, M, mult, n <= 5000);
    if (large)
        for (int n : {250000, 1000000, 3000000, 10000000})
            row(host, n, 16, 1.0, false);
    std::printf("\nthe radius for a share of pairs, one thread, in ms: sort = sorting the N points alone\n");
    std::printf("%8s %9s %9s %9s %9s %9s %9s\n", "N", "sort", "0.001", "0.1", "0.5", "0.9", "0.999");
    for (int N : {100000, 1000000})
        sharerow(N);
    ox_unload(host.mod);
    return 0;
}
