/* The command-line program end to end: its numbers against the module's
 * own through the loader, every input error, the formats, permutations. */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "module.h"
#include "series.h"

struct Ran {
    int status;
    std::string out, err;
};

static std::string slurp(int fd)
{
    std::string s;
    char buf[4096];
    ssize_t got;
    while ((got = read(fd, buf, sizeof buf)) > 0)
        s.append(buf, got);
    close(fd);
    return s;
}

/* Runs the program with args, feeding `input` on stdin. */
static Ran run(const std::vector<std::string> &args, const std::string &input = "")
{
    char outname[] = "/tmp/velmora-cli-out-XXXXXX", errname[] = "/tmp/velmora-cli-err-XXXXXX",
         inname[] = "/tmp/velmora-cli-in-XXXXXX";
    int outfd = mkstemp(outname), errfd = mkstemp(errname), infd = mkstemp(inname);
    if (write(infd, input.data(), input.size()) != static_cast<ssize_t>(input.size()))
        ADD_FAILURE() << "cannot write stdin";
    lseek(infd, 0, SEEK_SET);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(infd, 0);
        dup2(outfd, 1);
        dup2(errfd, 2);
        std::vector<char *> argv{const_cast<char *>(VELMORA_CLI)};
        for (const std::string &a : args)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        execv(VELMORA_CLI, argv.data());
        _exit(127);
    }
    int status;
    waitpid(pid, &status, 0);
    Ran r{WIFEXITED(status) ? WEXITSTATUS(status) : -1, "", ""};
    lseek(outfd, 0, SEEK_SET);
    lseek(errfd, 0, SEEK_SET);
    r.out = slurp(outfd);
    r.err = slurp(errfd);
    close(infd);
    unlink(outname);
    unlink(errname);
    unlink(inname);
    return r;
}

static std::string writefile(const std::string &text)
{
    char name[] = "/tmp/velmora-series-XXXXXX";
    int fd = mkstemp(name);
    if (write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
        ADD_FAILURE() << "cannot write " << name;
    close(fd);
    return name;
}

static std::string lines(const std::vector<double> &x)
{
    std::ostringstream ss;
    ss.precision(17);
    for (double v : x)
        ss << v << "\n";
    return ss.str();
}

static std::vector<std::vector<std::string>> csv(const std::string &text)
{
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        std::string f;
        std::istringstream ls(line);
        while (std::getline(ls, f, ','))
            fields.push_back(f);
        if (!line.empty() && line.back() == ',')
            fields.push_back("");
        rows.push_back(fields);
    }
    return rows;
}

static double number(const std::string &s)
{
    return std::strtod(s.c_str(), nullptr); /* reads nan, inf, -inf as well */
}

/* The value of "key": in each object of the json text, in order. */
static std::vector<std::string> jsonfield(const std::string &text, const std::string &key)
{
    std::vector<std::string> out;
    std::string pat = "\"" + key + "\": ";
    for (size_t pos = text.find(pat); pos != std::string::npos; pos = text.find(pat, pos + 1)) {
        size_t a = pos + pat.size();
        size_t b = text.find_first_of(",}", a);
        out.push_back(text.substr(a, b - a));
    }
    return out;
}

TEST(Cli, CsvMatchesTheModule)
{
    Module mod;
    struct Case {
        std::vector<double> x;
        std::string radius; /* --eps or --eps-sd list */
        bool bysd;
        int M;
    } cases[] = {
        {normalseries(1, 200), "0.5,1,2", true, 5},
        {tiedseries(2, 150), "0,0.5,1.5", false, 16},
        {normalseries(3, 60), "0.8", false, 2},
    };
    for (const Case &c : cases) {
        std::string file = writefile(lines(c.x));
        Ran r = run({"-f", "csv", "-m", std::to_string(c.M), c.bysd ? "--eps-sd" : "--eps", c.radius, file});
        unlink(file.c_str());
        ASSERT_EQ(r.status, 0) << r.err;
        auto rows = csv(r.out);
        ASSERT_GT(rows.size(), 1u);
        EXPECT_EQ(rows[0], (std::vector<std::string>{"eps", "eps_sd", "m", "stat", "p_value"}));
        size_t row = 1;
        while (row < rows.size()) {
            double eps = number(rows[row][0]);
            EXPECT_EQ(rows[row][1].empty(), !c.bysd);
            Outcome o = mod.bds(c.x, c.M, eps);
            ASSERT_EQ(o.w.size(), static_cast<size_t>(c.M - 1));
            for (int m = 2; m <= c.M; m++, row++) {
                ASSERT_LT(row, rows.size());
                EXPECT_EQ(std::stoi(rows[row][2]), m);
                double stat = number(rows[row][3]);
                EXPECT_TRUE(samedouble(stat, o.w[m - 2])) << rows[row][3] << " vs " << o.w[m - 2];
                EXPECT_TRUE(samedouble(number(rows[row][4]), std::erfc(std::fabs(stat) / std::sqrt(2.0))));
            }
        }
    }
}

TEST(Cli, FormatsCarryTheSameNumbers)
{
    std::string file = writefile("# a comment\n\"t\";\"value\"\n" + [] {
        std::string s;
        std::vector<double> x = normalseries(9, 120);
        for (size_t i = 0; i < x.size(); i++)
            s += std::to_string(i) + ";" + std::to_string(x[i]) + (i % 10 ? "\n" : "\n\n");
        return s;
    }());
    Ran c = run({"-c", "value", "-s", "1,2", "-f", "csv", file});
    Ran j = run({"--column", "2", "--eps-sd=1,2", "--format=json", file});
    Ran t = run({"-c", "value", "-s", "1,2", file});
    unlink(file.c_str());
    ASSERT_EQ(c.status, 0) << c.err;
    ASSERT_EQ(j.status, 0) << j.err;
    ASSERT_EQ(t.status, 0) << t.err;
    auto rows = csv(c.out);
    EXPECT_NE(j.out.find("\"n\": 120, \"max_dim\": 5, \"points\": 116"), std::string::npos) << j.out;
    std::vector<std::string> stats = jsonfield(j.out, "stat"), eps = jsonfield(j.out, "eps"),
                             sd = jsonfield(j.out, "eps_sd");
    ASSERT_EQ(stats.size(), rows.size() - 1);
    EXPECT_NE(t.out.find("n = 120, M = 5, N = 116"), std::string::npos) << t.out;
    for (size_t i = 1; i < rows.size(); i++) {
        EXPECT_TRUE(samedouble(number(rows[i][3]), number(stats[i - 1])));
        EXPECT_TRUE(samedouble(number(rows[i][0]), number(eps[i - 1])));
        EXPECT_EQ(rows[i][1], sd[i - 1]);
        char w[32];
        std::snprintf(w, sizeof w, "%.4f", number(rows[i][3]));
        EXPECT_NE(t.out.find(w), std::string::npos) << w;
    }
}

TEST(Cli, NonFiniteStatistics)
{
    /* every pair within eps: the variance is 0 and W is NaN */
    std::string file = writefile(lines(normalseries(4, 30)));
    Ran c = run({"-f", "csv", "-e", "100", "-m", "3", file});
    Ran j = run({"-f", "json", "-e", "100", "-m", "3", file});
    unlink(file.c_str());
    ASSERT_EQ(c.status, 0);
    EXPECT_EQ(csv(c.out)[1], (std::vector<std::string>{"100", "", "2", "nan", "nan"}));
    EXPECT_EQ(jsonfield(j.out, "stat"), (std::vector<std::string>{"null", "null"}));
}

TEST(Cli, InputErrors)
{
    struct Case {
        const char *what, *text, *message;
        std::vector<std::string> extra;
    } cases[] = {
        {"word", "1\n2\nabc\n4\n", ":3: not a number 'abc'", {}},
        {"NA", "1\n2\n3\nNA\n", ":4: not a number 'NA'", {}},
        {"NaN", "1\nNaN\n", ":2: not a number 'NaN'", {}},
        {"inf", "1\n2\ninf\n", ":3: not a number 'inf'", {}},
        {"out of range", "1\n1e999\n", ":2: value out of range '1e999'", {}},
        {"empty cell", "a,b\n1,2\n3,\n", ":3: empty value in '3,'", {"-c", "2"}},
        {"missing column", "1,2\n3,4\n", ":1: no column headed 'x'", {"-c", "x"}},
        {"short row", "1,2\n3\n", ":2: no column 2 in '3'", {"-c", "2"}},
        {"two columns", "1 2\n3 4\n", ":1: 2 columns (1, 2); choose one with --column", {}},
        {"too few", "1\n2\n3\n4\n5\n6\n", ": 6 values; M = 5 needs at least 7", {}},
        {"empty", "", ": 0 values; M = 5 needs at least 7", {}},
    };
    for (const Case &c : cases) {
        std::string file = writefile(c.text);
        std::vector<std::string> args = c.extra;
        args.push_back(file);
        Ran r = run(args);
        unlink(file.c_str());
        EXPECT_EQ(r.status, 2) << c.what;
        EXPECT_EQ(r.out, "") << c.what;
        EXPECT_EQ(r.err, "velmora: " + file + c.message + "\n") << c.what;
    }
    Ran r = run({"/nonexistent/series.txt"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "velmora: cannot open /nonexistent/series.txt: No such file or directory\n");
    r = run({"/tmp"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "velmora: cannot read /tmp: Is a directory\n");
    r = run({"-"}, "1\n2\nx\n");
    EXPECT_EQ(r.err, "velmora: <stdin>:3: not a number 'x'\n");
}

TEST(Cli, BadOptions)
{
    const std::vector<std::string> cases[] = {
        {"-m", "1"}, {"-m", "17"}, {"--max-dim", "x"}, {"-e", "-1"}, {"-e", "1,,2"}, {"-s", "nan"},
        {"-e", "1", "-s", "1"}, {"-f", "xml"}, {"--bogus"}, {"-p", "-3"}, {"-m"}, {"a", "b"},
    };
    for (const auto &args : cases) {
        Ran r = run(args, "1\n2\n3\n4\n5\n6\n7\n8\n");
        EXPECT_EQ(r.status, 2) << args[0];
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_NE(r.err.find("see velmora --help"), std::string::npos) << r.err;
    }
    Ran h = run({"--help"});
    EXPECT_EQ(h.status, 0);
    EXPECT_NE(h.out.find("usage: velmora"), std::string::npos);
}

TEST(Cli, ModuleThatCannotBeUsed)
{
    std::string input = lines(normalseries(1, 40));
    Ran r = run({"--module", "/nonexistent/velmora.so"}, input);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cannot load module /nonexistent/velmora.so"), std::string::npos) << r.err;
    /* a shared object without the entry points */
    r = run({"--module", OXHOST_LIBRARY}, input);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("has no function TestBds_C"), std::string::npos) << r.err;
}

TEST(Cli, PermutationsRepeatWithASeed)
{
    std::string input = lines(normalseries(6, 150));
    const int B = 49;
    Ran a = run({"-f", "csv", "-p", std::to_string(B), "--seed", "7", "-s", "1,1.5"}, input);
    Ran b = run({"-f", "csv", "-p", std::to_string(B), "--seed", "7", "-s", "1,1.5"}, input);
    ASSERT_EQ(a.status, 0) << a.err;
    EXPECT_EQ(a.out, b.out);
    EXPECT_EQ(a.err, ""); /* no progress bar when stderr is not a terminal */
    auto rows = csv(a.out);
    EXPECT_EQ(rows[0].back(), "perm_p_value");
    ASSERT_EQ(rows.size(), 1u + 2 * 4);
    for (size_t i = 1; i < rows.size(); i++) {
        double p = number(rows[i][5]);
        EXPECT_GE(p, 1.0 / (B + 1));
        EXPECT_LE(p, 1.0);
        /* a whole number of hits */
        double hits = p * (B + 1) - 1;
        EXPECT_NEAR(hits, std::round(hits), 1e-9);
    }
    /* a strongly dependent series: no reordering comes close */
    std::vector<double> walk(150);
    for (size_t i = 1; i < walk.size(); i++)
        walk[i] = walk[i - 1] + normalseries(i, 1)[0];
    Ran d = run({"-f", "csv", "-p", "19", "-m", "3"}, lines(walk));
    for (size_t i = 1; i < 3; i++)
        EXPECT_EQ(csv(d.out)[i][5], "0.05");
}

/* On a terminal, permutations show a progress bar on stderr (and clear it). */
TEST(Cli, ProgressBarOnATerminal)
{
    if (access("/usr/bin/script", X_OK) != 0)
        GTEST_SKIP() << "no script(1) to give the program a terminal";
    std::string file = writefile(lines(normalseries(3, 200)));
    std::string cmd = std::string("/usr/bin/script -qec '") + VELMORA_CLI + " -p 500 -m 3 " + file +
                      " > /dev/null' /dev/null";
    std::FILE *p = popen(cmd.c_str(), "r");
    ASSERT_TRUE(p);
    std::string tty;
    char buf[4096];
    size_t got;
    while ((got = std::fread(buf, 1, sizeof buf, p)) > 0)
        tty.append(buf, got);
    pclose(p);
    unlink(file.c_str());
    EXPECT_NE(tty.find("[#"), std::string::npos) << tty;
    EXPECT_NE(tty.find("/500"), std::string::npos) << tty;
    EXPECT_NE(tty.find("s left"), std::string::npos) << tty;
}
