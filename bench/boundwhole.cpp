/*
 * The bound benchmark's whole-process figures: the program as a user runs
 * it (process started, file read) against the floor of one memset and one
 * summing read of about N^2/30 words, and, with every processor busy with
 * a spinning process, the core and the program's permutations on one
 * thread against all.
 */
#include "boundwhole.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "../corr/fkc.h"
#include "../stat/sd.h"
#include "../tests/support/seeded.h"
#include "boundprocess.h"

using clk = std::chrono::steady_clock;

namespace {

double since(clk::time_point a)
{
    return std::chrono::duration<double>(clk::now() - a).count();
}

/* A case on one thread and on all with every processor busy. */
void busyline(const char *name, double one, double all)
{
    std::printf("  %-40s %9.1f %9.1f %6.2f\n", name, one * 1e3, all * 1e3, all / one);
    std::fflush(stdout);
}

} // namespace

/* The program as a user runs it, against one memset and one summing read of about N^2/30 words. */
void wholeprogram(int n, int M, int rounds, const kernels *forced)
{
    std::vector<double> x = normalseries(20261224 + n, n);
    std::string file = writeseries(x);
    if (file.empty()) {
        std::printf("\nwhole program: could not write a temporary series file\n");
        return;
    }
    int N = n - M + 1;
    std::vector<std::uint16_t> grid(static_cast<std::size_t>(N) * N / 30);
    std::vector<double> prog, floor;
    for (int r = 0; r < rounds; r++) {
        prog.push_back(runprogram(VELMORA_PROGRAM, {"-m", std::to_string(M), "-s", "1", file}));
        floor.push_back(floortime(grid));
    }
    unlink(file.c_str());
    double p = median(prog), f = median(floor);
    std::printf("\nwhole program, n = %d, M = %d, eps = sd (process started, file read; medians of %d):\n"
                "  velmora %.2f ms, floor (memset and summing read of %zu words) %.2f ms, ratio %.2f (goal <= 2.5)\n",
                n, M, rounds, p * 1e3, grid.size(), f * 1e3, p < 0 ? 0 : p / f);
    if (forced)
        std::printf("  (the program runs on the processor's own kernel set, not the forced one)\n");
}

/* The program at n = 5,000, M = 16, as a process run once per series:
 * its time, and beside it a run that only starts and ends (--version). */
void smallprogram(int rounds)
{
    int n = 5000;
    std::string file = writeseries(normalseries(20261224 + n, n));
    if (file.empty())
        return;
    std::vector<double> run, start;
    for (int r = 0; r < 2 * rounds; r++) {
        run.push_back(runprogram(VELMORA_PROGRAM, {"-m", "16", "-s", "1", file}));
        start.push_back(runprogram(VELMORA_PROGRAM, {"--version"}));
    }
    unlink(file.c_str());
    std::printf("  velmora at n = %d, M = 16: %.2f ms a process, of which %.2f ms starting and ending it "
                "(--version; medians of %d)\n",
                n, median(run) * 1e3, median(start) * 1e3, 2 * rounds);
}

/* fkccount at n = 30,000 on one thread and on all, threads kept, medians of `rounds`. */
static void busycore(int M, int rounds, const kernels *kern)
{
    int n = 30000;
    std::vector<double> x = normalseries(20261224 + n, n);
    double eps = samplesd(x.data(), n);
    fkcsettings single{}, every{};
    single.threads = 1;
    single.kern = every.kern = kern;
    single.keepthreads = every.keepthreads = 1; /* as the front ends keep them */
    ownedwork w1(single), wall(every);
    std::vector<double> one, all;
    fkccounts c;
    fkccount(w1, x.data(), n, M, M - 1, eps, &c); /* the arrays and threads made before timing */
    fkccount(wall, x.data(), n, M, M - 1, eps, &c);
    for (int r = 0; r < rounds; r++) {
        auto a = clk::now();
        fkccount(w1, x.data(), n, M, M - 1, eps, &c);
        one.push_back(since(a));
        a = clk::now();
        fkccount(wall, x.data(), n, M, M - 1, eps, &c);
        all.push_back(since(a));
    }
    busyline("fkccount, n = 30,000, M = 16", median(one), median(all));
}

/* The program's permutation p-values, one run with -t 1 and one on every thread. */
static void busyperm(int n, const char *m, const char *b, const char *name)
{
    std::string file = writeseries(normalseries(20261224 + n, n));
    if (file.empty())
        return;
    std::vector<std::string> all{"-m", m, "-p", b, "--seed", "1", file}, one(all);
    one.insert(one.begin(), {"-t", "1"});
    busyline(name, runprogram(VELMORA_PROGRAM, one), runprogram(VELMORA_PROGRAM, all));
    unlink(file.c_str());
}

void busymode(int M, int rounds, const kernels *kern)
{
    std::vector<pid_t> busy = startbusy(fkcthreads(nullptr));
    std::printf("\nbusy machine: %zu spinning processes; ms on one thread and on all, all / one (goal <= 1.2)\n",
                busy.size());
    busycore(M, std::min(rounds, 5), kern);
    busyperm(200, "5", "9999", "velmora -m 5 -p 9999, n = 200");
    busyperm(10000, "16", "999", "velmora -m 16 -p 999, n = 10,000");
    stopbusy(busy);
}
