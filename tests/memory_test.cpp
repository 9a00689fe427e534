/* Grids beyond 2^31 words, and the out-of-memory path. */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "module.h"
#include "oracle.h"

/* A series longer than 253,811 values: its grid has more than 2^31 words.
 * Values 0, 1, 2, ... with eps = 0.5 have no close pair; the planted copies
 * make pairs whose bits lie far into the grid. */
TEST(LargeGrid, LongSeriesIsServed)
{
    const int n = 260000, M = 2, N = n - M + 1;
    std::vector<double> x(n);
    for (int i = 0; i < n; i++)
        x[i] = i;
    /* N - 3, N - 2 and N - 1 share a value: three close measured points in
     * the last rows of the grid.  At dimension 2 only (N - 3, N - 2) stays
     * close, its successors being N - 2 and N - 1. */
    x[N - 2] = x[N - 1] = x[N - 3];
    Module mod;
    Outcome o = mod.bds(x, M, 0.5);
    mod.release();
    ASSERT_EQ(o.status, 0);
    ASSERT_EQ(o.w.size(), 1u);
    double Nd = N;
    double c1 = 6.0 / ((Nd - 1.0) * Nd);             /* 6 ordered pairs */
    double k = 6.0 / ((Nd - 2.0) * ((Nd - 1.0) * Nd)); /* 3 points, d = 2 each */
    double c2 = 2.0 / (Nd * (Nd - 1.0));
    EXPECT_TRUE(samedouble(o.w[0], oracle_stat(c1, c2, k, 2, N))) << o.w[0];
}

#if !defined(__SANITIZE_ADDRESS__)
static long vmbytes()
{
    std::ifstream in("/proc/self/statm");
    long pages = 0;
    in >> pages;
    return pages * sysconf(_SC_PAGESIZE);
}

/* A grid that cannot fit: "Out of memory" on stdout, status -1. */
TEST(OutOfMemory, GridThatCannotFitEndsTheProcess)
{
    std::vector<OxValue> args(3);
    ox_setmatrix(&args[0], 1, 100000, nullptr);
    ox_setint(&args[1], 3);
    ox_setdouble(&args[2], 0.5);
    OxModule *mod = ox_load(VELMORA_MODULE);
    ASSERT_TRUE(mod) << ox_lasterror();
    OxFunction bds = ox_find(mod, "TestBds_C");
    ASSERT_TRUE(bds);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    std::fflush(stdout);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        dup2(fds[1], 1);
        close(fds[0]);
        close(fds[1]);
        struct rlimit lim;
        lim.rlim_cur = lim.rlim_max = static_cast<rlim_t>(vmbytes() + (64L << 20));
        setrlimit(RLIMIT_AS, &lim);
        OxValue rtn{};
        ox_call(bds, "TestBds_C", &rtn, args.data(), 3); /* the grid wants 667 MB */
        _exit(3);
    }
    close(fds[1]);
    std::string out;
    char buf[256];
    ssize_t got;
    while ((got = read(fds[0], buf, sizeof buf)) > 0)
        out.append(buf, got);
    close(fds[0]);
    int status;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 255); /* exit(-1) */
    EXPECT_EQ(out, "Out of memory\n");
    for (OxValue &a : args)
        ox_clear(&a);
    ox_unload(mod);
}
#endif
