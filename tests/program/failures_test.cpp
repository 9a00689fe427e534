/* The program's failures: out of memory (reading, choosing the radius),
 * file names escaped in every message, every failed write reported. */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "../support/harness.h"
#include "../support/seeded.h"

/* Out of memory, the program says so in one line, with status 1, whether
 * the series comes from a file or from standard input. */
TEST(Cli, OutOfMemory)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's shadow memory does not fit in a lowered address space";
#endif
    std::string text;
    for (double v : normalseries(7, 1000000)) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.17g\n", v);
        text += buf;
    }
    std::string file = writefile(text);
    const rlim_t space = 16 << 20; /* enough to start, not for 20 MB of text */
    Ran started = run({"--version"}, "", Out::captured, "", space);
    Ran named = run({file}, "", Out::captured, "", space);
    Ran fromstdin = run({}, text, Out::captured, "", space);
    unlink(file.c_str());
    ASSERT_EQ(started.status, 0) << started.err;
    EXPECT_EQ(named.status, 1);
    EXPECT_EQ(named.out, "");
    EXPECT_EQ(named.err, "velmora: out of memory reading " + file + "\n");
    EXPECT_EQ(fromstdin.status, 1);
    EXPECT_EQ(fromstdin.err, "velmora: out of memory reading <stdin>\n");
}

/* Out of memory while the radius for a share of pairs is chosen: status 1
 * and the core's line, as for any other failure of the run.  A million small
 * whole numbers (6 MB of text, 8 MB of values) are read in 28 MB of
 * address space; the choice's arrays, 24 bytes a point, are not had. */
TEST(Cli, OutOfMemoryChoosingTheRadius)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's shadow memory does not fit in a lowered address space";
#endif
    Rng rng(8);
    std::string text;
    for (int i = 0; i < 1000000; i++)
        text += std::to_string(rng.below(100000)) + "\n";
    std::string file = writefile(text);
    /* the core's message: what the run makes, and on threads what they take */
    const std::string arrays = "velmora: not enough memory for the test of 1000000 values: its arrays take about 42 MB";
    struct Case {
        const char *threads;
        std::string message;
    } cases[] = {
        {"1", arrays + "\n"},
        {"2", arrays + ", and each of its 2 threads about 68 MB of address space; one thread needs far less (-t 1)\n"},
    };
    for (const Case &c : cases) {
        if (std::string(c.threads) == "2" && sysconf(_SC_NPROCESSORS_ONLN) < 2)
            continue;
        Ran r = run({"-m", "2", "--eps-pairs", "0.5", "-t", c.threads, file}, "", Out::captured, "", 28 << 20);
        EXPECT_EQ(r.status, 1) << c.threads;
        EXPECT_EQ(r.out, "") << c.threads;
        EXPECT_EQ(r.err, c.message) << c.threads;
    }
    unlink(file.c_str());
}

/* A file name is escaped wherever it is shown, so that each message and
 * the table's title stay one line. */
TEST(Cli, FileNamesStayOnOneLine)
{
    char dir[] = "/tmp/velmora-names-XXXXXX";
    ASSERT_TRUE(mkdtemp(dir));
    std::string raw = std::string(dir) + "/a\nb\x1b[1m\\c\x7f.txt",
                shown = std::string(dir) + "/a\\x0ab\\x1b[1m\\x5cc\\x7f.txt";
    struct Case {
        std::string text;
        std::vector<std::string> args;
        int status;
        std::string err, title;
    } cases[] = {
        {"1\nx\n", {}, 2, "velmora: " + shown + ":2: not a number 'x'\n", ""},
        {"1\n2\n", {}, 2, "velmora: " + shown + " has 2 values; --max-dim = 5 needs at least 7\n", ""},
        {lines(normalseries(2, 30)), {}, 0, "", "BDS test of " + shown + ": n = 30, M = 5, N = 26 points"},
    };
    for (const Case &c : cases) {
        std::ofstream(raw) << c.text;
        std::vector<std::string> args = c.args;
        args.push_back(raw);
        Ran r = run(args);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out.substr(0, r.out.find('\n')), c.title);
    }
    unlink(raw.c_str());
    Ran r = run({raw});
    EXPECT_EQ(r.err, "velmora: cannot open " + shown + ": No such file or directory\n");
    rmdir(dir);
}

/* Every failed write is reported, whatever was being written. */
TEST(Cli, WriteErrors)
{
    std::string input = lines(normalseries(2, 40));
    struct Case {
        std::vector<std::string> args;
        Out to;
        const char *why;
    } cases[] = {
        {{}, Out::full, "No space left on device"},
        {{"-f", "json"}, Out::full, "No space left on device"},
        {{"--help"}, Out::full, "No space left on device"},
        {{"--version"}, Out::full, "No space left on device"},
        {{}, Out::closed, "Bad file descriptor"},
        {{"--help"}, Out::closed, "Bad file descriptor"},
    };
    for (const Case &c : cases) {
        Ran r = run(c.args, input, c.to);
        EXPECT_EQ(r.status, 1) << (c.args.empty() ? "" : c.args[0]);
        EXPECT_EQ(r.err, std::string("velmora: writing output: ") + c.why + "\n");
    }
}
