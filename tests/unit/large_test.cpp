/* A long series under an address-space limit: n = 400,000, whose whole
 * pair grid would take 10.7 GB, served in 1 GB, the same on all threads as
 * on one. */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "../../corr/fkc.h"
#include "../../stat/cstat.h"
#include "../support/capture.h"
#include "../support/seeded.h"

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
constexpr int M = 16;
constexpr int VALUES = 2 * (M + 1); /* k and c[1 ... M], twice */

/* In a child limited to 1 GB of address space: the integrals on the
 * threads the call earns, then on one thread. */
static bool twocalls(const std::vector<double> &x, double eps, double *out)
{
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    std::fflush(stdout);
    pid_t pid = fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        close(fds[0]);
        struct rlimit lim;
        lim.rlim_cur = lim.rlim_max = static_cast<rlim_t>(1) << 30;
        if (setrlimit(RLIMIT_AS, &lim) != 0)
            _exit(4);
        double r[VALUES];
        int n = static_cast<int>(x.size());
        workspace *all = workspace_new(nullptr);
        fkc(all, x.data(), n, &r[0], r, M, M - 1, eps);
        workspace_free(all);
        fkcsettings one{};
        one.threads = 1;
        workspace *w = workspace_new(&one);
        fkc(w, x.data(), n, &r[M + 1], r + M + 1, M, M - 1, eps);
        workspace_free(w);
        /* r[0] then holds K; c[1 ... M] follow it */
        ssize_t put = write(fds[1], r, sizeof r);
        _exit(put == static_cast<ssize_t>(sizeof r) ? 0 : 5);
    }
    close(fds[1]);
    std::size_t got = 0;
    ssize_t part;
    while (got < VALUES * sizeof(double) &&
           (part = read(fds[0], reinterpret_cast<char *>(out) + got, VALUES * sizeof(double) - got)) > 0)
        got += static_cast<std::size_t>(part);
    close(fds[0]);
    int status;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    return got == VALUES * sizeof(double);
}

TEST(Large, FourHundredThousandPointsInOneGigabyte)
{
    const int n = 400000, N = n - M + 1;
    std::vector<double> x = normalseries(400, n);
    double r[VALUES];
    ASSERT_TRUE(twocalls(x, 0.5, r));
    /* fkc writes K through k and C(m) to c[m]: with k = &r[0] and c = r,
     * K lands in r[0] and C(1) ... C(M) in r[1] ... r[M] */
    const double *all = r, *one = r + M + 1;
    for (int v = 0; v <= M; v++)
        EXPECT_TRUE(samedouble(all[v], one[v])) << "value " << v << ": " << all[v] << " vs " << one[v];
    for (int m = 2; m <= M; m++) {
        EXPECT_TRUE(samedouble(cstat(all[1], all[m], all[0], m, N), cstat(one[1], one[m], one[0], m, N)));
        EXPECT_LE(all[m], all[m - 1]) << "C(" << m << ")";
    }
    EXPECT_GT(all[M], 0.0);
}
#endif
