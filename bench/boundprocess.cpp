/*
 * Processes for the bound benchmark: the program started with posix_spawn
 * (no shell, the arguments as given), a temporary series file made with
 * mkstemp, busy children that spin until the benchmark kills them by pid
 * (and that die with it), and the memory floor.
 */
#include "boundprocess.h"

#include <signal.h>
#include <spawn.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern char **environ;

std::string writeseries(const std::vector<double> &x)
{
    char path[] = "/tmp/velmora_boundbench_XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0)
        return "";
    std::FILE *f = fdopen(fd, "w");
    bool ok = f != nullptr;
    for (std::size_t i = 0; ok && i < x.size(); i++)
        ok = std::fprintf(f, "%.17g\n", x[i]) > 0;
    // fclose stands left of && so that it runs even after a failed print. It also flushes the
    // buffer, so a full disk may show only here.
    if (f)
        ok = std::fclose(f) == 0 && ok;
    if (!ok) {
        unlink(path);
        return "";
    }
    return path;
}

double runprogram(const char *program, const std::vector<std::string> &args)
{
    std::vector<char *> argv{const_cast<char *>(program)};
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t io;
    posix_spawn_file_actions_init(&io);
    posix_spawn_file_actions_addopen(&io, 1, "/dev/null", O_WRONLY, 0);
    auto start = std::chrono::steady_clock::now();
    pid_t pid;
    int failed = posix_spawn(&pid, program, &io, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&io);
    int status = 0;
    // A failed spawn leaves pid unset, so that test comes first and skips the wait.
    if (failed || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double floortime(std::vector<std::uint16_t> &grid)
{
    // The fill byte comes from the volatile sink and the sum goes back into it, so the compiler
    // can drop neither pass. A byte of 5 makes each word 0x0505, or 1285.
    static volatile std::uint64_t sink;
    auto start = std::chrono::steady_clock::now();
    std::memset(grid.data(), static_cast<int>(sink & 0x7F), grid.size() * sizeof grid[0]);
    std::uint64_t s = 0;
    for (std::uint16_t w : grid)
        s += w;
    sink = sink + s;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::vector<pid_t> startbusy(int count)
{
    pid_t parent = getpid();
    std::vector<pid_t> pids;
    for (int k = 0; k < count; k++) {
        pid_t pid = fork();
        if (pid == 0) {
            // The death signal covers only a parent that dies after this call; the getppid test
            // catches one that died between the fork and here.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() != parent)
                _exit(0);
            static volatile unsigned long spin;
            for (;;)
                spin = spin + 1;
        }
        // A failed fork adds nothing, so the list can be shorter than count and never holds -1,
        // which kill would take as every process it may signal.
        if (pid > 0)
            pids.push_back(pid);
    }
    return pids;
}

void stopbusy(const std::vector<pid_t> &pids)
{
    // All are killed before the first wait, so none spins on while another is reaped.
    for (pid_t pid : pids)
        kill(pid, SIGKILL);
    for (pid_t pid : pids)
        waitpid(pid, nullptr, 0);
}
