/* The program's options: refusals and their messages, every spelling of
 * the same option, the numbers of radius lists. */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/harness.h"
#include "../support/seeded.h"

// Checks how the command line is read by running the program with a short series on standard
// input. Refusals are compared word for word, with status 2 and nothing on standard output.
// Spellings that mean the same must give the same output as one plainly spelled run. Radii are
// followed through to the CSV output, whose first two columns show the number the program took
// from the text.
TEST(Cli, BadOptions)
{
    // A list of 101 radii, all 0, for the limit on test calls. Each radius takes one call for the
    // series and one for each permutation, so 101 * (10000000 + 1) = 1010000101, just over the
    // limit, though 10000000 permutations are allowed by themselves.
    std::string radii101 = "0";
    for (int i = 1; i < 101; i++)
        radii101 += ",0";
    // The message leaves out the program's name before it and the hint after it, which the loop
    // adds. A null message marks a command line that must succeed and print the help.
    struct Case {
        std::vector<std::string> args;
        const char *message; /* what the line says before the hint */
    } cases[] = {
        {{"-m", "1"}, "--max-dim must be a whole number from 2 to 16, not 1"},
        {{"-m", "17"}, "--max-dim must be a whole number from 2 to 16, not 17"},
        {{"--max-dim", "x"}, "--max-dim wants a number, not 'x'"},
        {{"-e", "-1"}, "--eps -1 is not a radius (a finite number of zero or more)"},
        {{"--eps", "1,,2"}, "--eps wants a comma-separated list of numbers, not ''"},
        {{"--eps-s=nan"}, "--eps-sd wants a comma-separated list of numbers, not 'nan'"},
        {{"-e", "1", "-s", "1"}, "give one of --eps, --eps-sd, --eps-pairs and --eps-range, not --eps and --eps-sd"},
        {{"-f", "xml"}, "-f wants table, csv or json, not 'xml'"},
        {{"--bogus"}, "unknown option --bogus"},
        {{"--bogus=3"}, "unknown option --bogus"},
        {{"-p", "-3"}, "--permutations must be a whole number from 0 to 10000000, not -3"},
        {{"-m"}, "option -m needs a value"},
        {{"--seed"}, "option --seed needs a value"},
        {{"a", "b"}, "one series at a time: unexpected b"},
        {{"-Xm", "5"}, "unknown option -X in -Xm"},
        {{"-mX"}, "-m wants a number, not 'X'"},
        {{"-m", "2", "-weird.txt"}, "unknown option -w in -weird.txt"},
        {{"-hX"}, nullptr}, /* help: nothing after it is read */
        {{"--e", "1"}, "option --e is ambiguous: --eps, --eps-sd, --eps-pairs, --eps-range"},
        {{"-e", "1", "--eps-pairs", "0.5"}, "give one of --eps, --eps-sd, --eps-pairs and --eps-range, not --eps and --eps-pairs"},
        {{"--eps-range", "0.1", "-s", "1"}, "give one of --eps, --eps-sd, --eps-pairs and --eps-range, not --eps-sd and --eps-range"},
        {{"--eps-pairs", "1"}, "--eps-pairs 1 is not a share of pairs (a number between 0 and 1)"},
        {{"--eps-pairs", "0"}, "--eps-pairs 0 is not a share of pairs (a number between 0 and 1)"},
        {{"--eps-range", "0"}, "--eps-range 0 is not a fraction of the range (a finite number above 0)"},
        {{"--help=x"}, "option --help takes no value: --help=x"},
        {{"--vers=1"}, "option --version takes no value: --vers=1"},
        {{"-t", "0"}, "-t wants a whole number from 1 to 4096, not '0'"},
        {{"--threads", "two"}, "--threads wants a whole number from 1 to 4096, not 'two'"},
        /* more calls than a run may make */
        {{"-p", "10000000", "-e", radii101},
         "101 radii and --permutations 10000000 make 1010000101 test calls, more than the 1000000000 one run "
         "serves"},
        /* what is quoted stays on one line */
        {{"--bo\ngus"}, "unknown option --bo\\x0agus"},
        {{"-f", "x\ny"}, "-f wants table, csv or json, not 'x\\x0ay'"},
        {{"-m", "\x1b[2J"}, "-m wants a number, not '\\x1b[2J'"},
        {{"a", "b\nc"}, "one series at a time: unexpected b\\x0ac"},
    };
    for (const Case &c : cases) {
        // Eight values are enough for the default --max-dim of 5, which needs 7, so a refusal can
        // come only from the options. The names a and b need not exist either: the second one is
        // refused before the first is opened.
        Ran r = run(c.args, "1\n2\n3\n4\n5\n6\n7\n8\n");
        if (!c.message) {
            EXPECT_EQ(r.status, 0) << c.args[0];
            EXPECT_NE(r.out.find("usage: velmora"), std::string::npos);
            // Leaves before the checks for a refusal, where the null message would be made part of
            // a string.
            continue;
        }
        EXPECT_EQ(r.status, 2) << c.args[0];
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, std::string("velmora: ") + c.message + " (see velmora --help)\n");
    }
    Ran h = run({"--help"});
    EXPECT_EQ(h.status, 0);
    EXPECT_NE(h.out.find("usage: velmora"), std::string::npos);
}

/* Abbreviations, clusters, "=value" and "--" all say the same thing. */
TEST(Cli, OptionSpellings)
{
    std::string input = lines(normalseries(8, 50));
    // The reference, with each option and its value as separate words. The cases then attach the
    // value, shorten --max-dim and --format to a prefix that fits only one option, place "-" among
    // the options, or put it behind "--".
    Ran want = run({"-m", "3", "-f", "csv", "-s", "1"}, input);
    ASSERT_EQ(want.status, 0) << want.err;
    const std::vector<std::string> cases[] = {
        {"-m3", "-fcsv", "-s1"},
        {"--max=3", "--form", "csv", "--eps-sd=1"},
        {"-f", "csv", "-", "-m", "3", "-s", "1"},
        {"-m", "3", "-s", "1", "-f", "csv", "--", "-"},
    };
    for (const auto &args : cases) {
        Ran r = run(args, input);
        EXPECT_EQ(r.status, 0) << args[0] << ": " << r.err;
        // The whole output must match to the byte, so a spelling that was accepted but read as
        // another value would show.
        EXPECT_EQ(r.out, want.out) << args[0];
    }
}

/* Radii and multiples are read as the numbers of a file are: blanks
 * around them allowed, no hexadecimal, no underflow to zero; -0 is 0. */
TEST(Cli, OptionNumbers)
{
    // A case fills either read or message: the numbers an accepted list gives, or the refusal with
    // a null pointer meaning none is expected.
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> read; /* eps (-e) or eps_sd (-s), one per radius */
        const char *message;           /* or what the option says */
    } cases[] = {
        {{"-s", " 1"}, {"1"}, nullptr},
        {{"-s", "1 "}, {"1"}, nullptr},
        {{"-e", "0.5, 1 ,+2,.25"}, {"0.5", "1", "2", "0.25"}, nullptr},
        {{"-s", "-0"}, {"0"}, nullptr},
        {{"-e", "-0,1"}, {"0", "1"}, nullptr},
        {{"-e", "-0.0e5"}, {"0"}, nullptr},
        {{"-s", "0x1p1"}, {}, "-s wants a comma-separated list of numbers, not '0x1p1'"},
        {{"-e", "1e-400"}, {}, "-e wants a comma-separated list of numbers, not '1e-400'"},
        {{"-e", "1e999"}, {}, "-e wants a comma-separated list of numbers, not '1e999'"},
        {{"-e", "inf"}, {}, "-e wants a comma-separated list of numbers, not 'inf'"},
        {{"-e", "+-1"}, {}, "-e wants a comma-separated list of numbers, not '+-1'"},
        {{"-s", "1 2"}, {}, "-s wants a comma-separated list of numbers, not '1 2'"},
    };
    std::string input = lines(normalseries(3, 40));
    for (const Case &c : cases) {
        std::vector<std::string> args = c.args;
        // Appended at the end so that args[0] and args[1] remain the option and its list. With -m
        // 2 there is one row per radius, which lets rows be matched to the list one for one.
        args.insert(args.end(), {"-f", "csv", "-m", "2"});
        Ran r = run(args, input);
        if (c.message) {
            EXPECT_EQ(r.status, 2) << c.args[1];
            EXPECT_EQ(r.err, std::string("velmora: ") + c.message + " (see velmora --help)\n");
            continue;
        }
        EXPECT_EQ(r.status, 0) << c.args[1] << ": " << r.err;
        std::vector<std::string> read;
        auto rows = csv(r.out);
        // Skips the header, then takes column 0 for -e and column 1 for -s, the one that shows the
        // number as it was given.
        for (size_t i = 1; i < rows.size(); i++)
            read.push_back(rows[i][c.args[0] == "-e" ? 0 : 1]);
        // Compares the numbers as the program prints them, not as they were typed: "0.5, 1
        // ,+2,.25" has to come back as 0.5, 1, 2 and 0.25, and "-0.0e5" as 0 without a sign. A
        // missing or extra radius fails too, since the lists would differ in length.
        EXPECT_EQ(read, c.read) << c.args[1];
    }
}
