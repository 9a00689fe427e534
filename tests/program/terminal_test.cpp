/* The program on a terminal: the progress bar, and the line cleared when
 * Ctrl-C interrupts it. */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "../support/harness.h"
#include "../support/seeded.h"

/* A bar over every call (the series' own and each reordering's), and,
 * during one long call, the seconds it has taken so far. */
TEST(Cli, ProgressBarOnATerminal)
{
    if (access("/usr/bin/script", X_OK) != 0)
        GTEST_SKIP() << "no script(1) to give the program a terminal";
    std::string file = writefile(lines(normalseries(3, 200)));
    std::string tty = onterminal("-p 500 -m 3 " + file);
    unlink(file.c_str());
    EXPECT_NE(tty.find("[#"), std::string::npos) << tty;
    EXPECT_NE(tty.find("/501"), std::string::npos) << tty;
    EXPECT_NE(tty.find("s left"), std::string::npos) << tty;

    file = writefile(lines(normalseries(4, 100000)));
    tty = onterminal("-t 1 -m 16 " + file);
    unlink(file.c_str());
    EXPECT_NE(tty.find("0/1  0s so far"), std::string::npos) << tty;

    /* each reordering is one call for each radius */
    std::string radii = "1";
    for (int i = 1; i < 430; i++)
        radii += ",1";
    file = writefile(lines(normalseries(5, 60)));
    tty = onterminal("-m 2 -p 9 -s " + radii + " " + file);
    EXPECT_NE(tty.find("] 4300/4300"), std::string::npos) << tty.substr(tty.size() - std::min<size_t>(tty.size(), 300));
}

/* Interrupted on a terminal (Ctrl-C), the program clears its progress
 * line before it ends with status 130. */
TEST(Cli, InterruptClearsTheProgressLine)
{
    if (access("/usr/bin/script", X_OK) != 0 || access("/usr/bin/timeout", X_OK) != 0)
        GTEST_SKIP() << "no script(1) to give the program a terminal, or no timeout(1) to interrupt it";
    std::string file = writefile(lines(normalseries(3, 200)));
    /* ten million reorderings: still running when the interrupt comes */
    std::string tty =
        onterminal("-p 10000000 -m 3 " + file, "timeout --preserve-status -s INT 1 ", "; echo \" status=$?\"");
    unlink(file.c_str());
    size_t end = tty.rfind(" status=130");
    ASSERT_NE(end, std::string::npos) << tty;
    std::string before = tty.substr(0, end);
    ASSERT_GT(before.size(), 2u);
    size_t drawn = before.rfind("s left");
    ASSERT_NE(drawn, std::string::npos) << tty;
    /* after the last line drawn: a return, blanks over it, a return */
    size_t cr = before.find('\r', drawn);
    ASSERT_NE(cr, std::string::npos) << tty.substr(drawn);
    std::string clear = before.substr(cr);
    EXPECT_EQ(clear.front(), '\r');
    EXPECT_EQ(clear.back(), '\r');
    EXPECT_GE(clear.size(), 50u);
    EXPECT_EQ(clear.find_first_not_of(' ', 1), clear.size() - 1) << tty.substr(drawn);
}
