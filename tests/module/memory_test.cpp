/* The out-of-memory path. */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "../support/hostedmodule.h"
#include "../support/oracle.h"

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// Forks a child whose address space is capped near its present size, lets it make a call that
// needs far more, and checks in the parent how it ended and what it printed. The helper gives the
// current virtual size, the first field of statm times the page size, from which the cap is set.
static long vmbytes()
{
    std::ifstream in("/proc/self/statm");
    long pages = 0;
    in >> pages;
    return pages * sysconf(_SC_PAGESIZE);
}

/* ownedwork arrays that cannot fit: "Out of memory" on stdout, status -1. */
TEST(OutOfMemory, ArraysThatCannotFitEndTheProcess)
{
    std::vector<OxValue> args(3);
    ox_setmatrix(&args[0], 1, 10000000, nullptr);
    ox_setint(&args[1], 3);
    ox_setdouble(&args[2], 0.5);
    OxModule *mod = ox_load(VELMORA_MODULE);
    ASSERT_TRUE(mod) << ox_lasterror();
    OxFunction bds = ox_find(mod, "TestBds_C");
    ASSERT_TRUE(bds);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // Text left in the buffer would be copied into the child and flushed by its exit into the
    // pipe.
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
        ox_call(bds, "TestBds_C", &rtn, args.data(), 3); /* the position table alone wants 160 MB */
        // Reached only if the call returns; 3 cannot pass for 255.
        _exit(3);
    }
    // While the parent holds a write end, read never sees end of file.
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
