/*
 * Benchmark of the permutation p-values: B seeded reorderings tested one
 * per thread, each thread on a workspace of its own, on one thread and on
 * all, with the speed-up as a share of the processors.
 *
 *   velmora_permbench   n = 10,000, M = 16, B = 999 and n = 500, M = 5, B = 9,999
 */
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "../corr/fkc.h"
#include "../stat/bds.h"
#include "../stat/frontend.h"
#include "../stat/permute.h"
#include "../stat/sd.h"
#include "../tests/support/seeded.h"

using clk = std::chrono::steady_clock;

/* Seconds for the whole run on at most `threads` threads (0: all). */
static double timed(const std::vector<double> &x, int M, double eps, std::int64_t B, int threads,
                    std::vector<double> *perm)
{
    workspace *w = workspace_new(nullptr);
    bdsout out;
    bdsrun(w, x.data(), static_cast<int>(x.size()), M, eps, &out);
    workspace_free(w);
    permjob job{x.data(), static_cast<int>(x.size()), M, &eps, 1, out.w + 2, B, 1, threads, nullptr, {}};
    auto t0 = clk::now();
    permpvalues(job, perm);
    return std::chrono::duration<double>(clk::now() - t0).count();
}

/* Medians of three runs on one thread and on all, interleaved. */
static void row(int n, int M, double mult, std::int64_t B)
{
    std::vector<double> x = normalseries(20261222 + n, n);
    double eps = mult * samplesd(x.data(), n);
    std::vector<double> one, all;
    double ones[3], alls[3];
    for (int r = 0; r < 3; r++) {
        ones[r] = timed(x, M, eps, B, 1, &one);
        alls[r] = timed(x, M, eps, B, 0, &all);
    }
    std::sort(ones, ones + 3);
    std::sort(alls, alls + 3);
    double t1 = ones[1], tall = alls[1];
    int cores = fkcthreads(nullptr);
    std::printf("%7d %3d %5.1f %6lld %4d %9.3f %9.3f %7.2f %6.2f %8.1f %s\n", n, M, mult, static_cast<long long>(B),
                cores, t1, tall, t1 / tall, t1 / tall / cores, static_cast<double>(BYTESPERPOINT) * n * cores / 1e6,
                one == all ? "same" : "DIFFER");
    std::fflush(stdout);
}

int main()
{
    std::printf("permutation p-values: seconds on 1 thread and on all (medians of 3); x = speed-up, share = x / threads;\n"
                "MB = the workspaces of all threads at about %d bytes a point each; p = the p-values on\n"
                "one thread and on all compared bit for bit\n",
                BYTESPERPOINT);
    std::printf("%7s %3s %5s %6s %4s %9s %9s %7s %6s %8s %s\n", "n", "M", "eps/sd", "B", "thr", "1 thr", "all", "x",
                "share", "MB", "p");
    row(10000, 16, 1.0, 999);
    row(500, 5, 1.5, 9999);
    return 0;
}
