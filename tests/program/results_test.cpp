/* The program's numbers: its W and p-values bit for bit against the
 * module's own through the loader, the same in every format, at radii that
 * decide every pair and by every choice of radius, with permutations, on
 * any number of threads and any kernel set, several columns at once. */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../../stat/bds.h"
#include "../../stat/shortest.h"
#include "../support/harness.h"
#include "../support/hostedmodule.h"
#include "../support/seeded.h"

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
        EXPECT_EQ(rows[0], (std::vector<std::string>{"eps", "eps_sd", "m", "stat", "pvalue", "c1", "cm", "k", "raw_stat",
                                                     "std_err", "eps_pairs", "eps_range", "series"}));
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
                EXPECT_TRUE(samedouble(number(rows[row][4]), pvalue(stat)));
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
            s += std::to_string(i) + ";" + std::to_string(x[i]) + (i % 10 ? "\n" : "\n# tenth\n");
        return s + "\n\n";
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

/* A radius that puts every pair, or no pair, within it gives statistics
 * that are NaN by definition: the output stays, with a note on stderr. */
TEST(Cli, RadiiThatDecideEveryPair)
{
    std::string file = writefile(lines(normalseries(4, 30)));
    struct Case {
        const char *eps, *note;
    } cases[] = {
        {"100", "velmora: eps = 100: every pair of the 28 points is within eps, so the statistics are not defined\n"},
        {"1e-12", "velmora: eps = 1e-12: no pair of the 28 points is within eps, so the statistics are not defined\n"},
        {"1", ""},
    };
    for (const Case &c : cases) {
        Ran r = run({"-f", "csv", "-e", c.eps, "-m", "3", file});
        EXPECT_EQ(r.status, 0) << c.eps;
        EXPECT_EQ(r.err, c.note) << c.eps;
        auto row = csv(r.out)[1];
        EXPECT_EQ(row[3] == "nan", *c.note != '\0') << c.eps;
    }
    /* at the edges: the measured points 0, 1 and 3 (the last value is
     * not measured at M = 2) are 1 apart at the closest, 3 at the farthest */
    std::string edges = writefile("0\n1\n3\n100\n");
    struct Edge {
        const char *eps, *which;
    } atedges[] = {{"0.999", "no"}, {"1", ""}, {"2.999", ""}, {"3", "every"}};
    for (const Edge &e : atedges) {
        Ran r = run({"-f", "csv", "-e", e.eps, "-m", "2", edges});
        EXPECT_EQ(r.status, 0) << e.eps;
        std::string want = *e.which ? std::string("velmora: eps = ") + e.eps + ": " + e.which +
                                          " pair of the 3 points is within eps, so the statistics are not defined\n"
                                    : "";
        EXPECT_EQ(r.err, want) << e.eps;
    }
    unlink(edges.c_str());
    Ran c = run({"-f", "csv", "-e", "100", "-m", "3", file});
    Ran j = run({"-f", "json", "-e", "100", "-m", "3", file});
    unlink(file.c_str());
    /* every pair close: C(1) = C(m) = K = 1, a raw statistic of 0 over no variance */
    EXPECT_EQ(csv(c.out)[1],
              (std::vector<std::string>{"100", "", "2", "nan", "nan", "1", "1", "1", "0", "nan", "", "", ""}));
    EXPECT_EQ(jsonfield(j.out, "stat"), (std::vector<std::string>{"null", "null"}));
}

/* With the radius in standard deviations, W does not change with the
 * scale of the series, near the ends of the range of a double as well. */
TEST(Cli, ScaleFreeRadius)
{
    std::vector<double> x = normalseries(5, 200);
    Ran want = run({"-f", "csv", "-s", "0.5,1.5,2"}, lines(x));
    ASSERT_EQ(want.status, 0) << want.err;
    auto stats = [](const std::string &out) {
        std::vector<std::string> w;
        for (const auto &row : csv(out))
            w.push_back(row[3]);
        return w;
    };
    for (double c : {1e-300, 1e-200, 0x1p-540, 1e-160, 1e-100, 1e-10, 3.0, 1e100, 1e154, 1e200, 1e300}) {
        std::vector<double> y(x);
        for (double &v : y)
            v *= c;
        Ran r = run({"-f", "csv", "-s", "0.5,1.5,2"}, lines(y));
        EXPECT_EQ(r.status, 0) << c << ": " << r.err;
        EXPECT_EQ(stats(r.out), stats(want.out)) << c;
    }
}

TEST(Cli, RadiiThatAreNoRadius)
{
    struct Case {
        const char *what;
        std::vector<double> x;
        const char *multiple, *message;
    } cases[] = {
        {"overflow of the multiple", {1e12, -3e12, 2e12, 0, 5e12, 1e12, -1e12, 4e12}, "1e300",
         "velmora: --eps-sd 1e+300 times the standard deviation 2587745847533.8286 is inf, not a radius (a "
         "finite number of zero or more)\n"},
        {"overflow of the deviation", {1.7e308, -1.7e308, 1.7e308, -1.7e308, 1.7e308, -1.7e308, 1.7e308}, "1.5",
         "velmora: --eps-sd 1.5 times the standard deviation inf is inf, not a radius (a "
         "finite number of zero or more)\n"},
    };
    for (const Case &c : cases) {
        Ran r = run({"-s", c.multiple}, lines(c.x));
        EXPECT_EQ(r.status, 2) << c.what;
        EXPECT_EQ(r.out, "") << c.what;
        EXPECT_EQ(r.err, c.message) << c.what;
    }
}

/* The radius by share of pairs is the smallest distance at which that
 * share of the N (N - 1) / 2 pairs of measured points is within it, and by
 * range a fraction of max - min: both against brute force over the pairs,
 * on series with ties; the report's columns against their definitions. */
TEST(Cli, RadiusChoices)
{
    struct Case {
        std::vector<double> x;
        int M;
        const char *option, *list;
    } cases[] = {
        {tiedseries(5, 120), 3, "--eps-pairs", "0.7,0.05,0.999"},
        {normalseries(6, 90), 5, "--eps-pairs", "0.5"},
        {tiedseries(7, 60), 2, "--eps-range", "0.1,0.5"},
        {normalseries(8, 200), 4, "--eps-range", "0.25"},
    };
    for (const Case &c : cases) {
        Ran r = run({"-f", "csv", "-m", std::to_string(c.M), c.option, c.list}, lines(c.x));
        ASSERT_EQ(r.status, 0) << r.err;
        auto rows = csv(r.out);
        int N = static_cast<int>(c.x.size()) - c.M + 1;
        std::vector<double> gaps;
        for (int i = 0; i < N; i++)
            for (int j = i + 1; j < N; j++)
                gaps.push_back(std::fabs(c.x[i] - c.x[j]));
        std::sort(gaps.begin(), gaps.end());
        double lo = *std::min_element(c.x.begin(), c.x.end()), hi = *std::max_element(c.x.begin(), c.x.end());
        bool pairs = std::string(c.option) == "--eps-pairs";
        for (size_t row = 1; row < rows.size(); row++) {
            const std::vector<std::string> &f = rows[row];
            double eps = number(f[0]), given = number(pairs ? f[10] : f[11]);
            EXPECT_EQ(f[1], "") << "no multiple of the sd";
            if (pairs) {
                std::size_t need = static_cast<std::size_t>(std::ceil(given * gaps.size()));
                EXPECT_EQ(eps, gaps[need - 1]) << c.list;
                EXPECT_GE(number(f[5]), given);
            } else {
                EXPECT_EQ(eps, given * (hi - lo)) << c.list;
            }
            /* stat = raw_stat / std_err, raw_stat = C(m) - C(1)^m */
            double c1 = number(f[5]), cm = number(f[6]), raw = number(f[8]), se = number(f[9]);
            int m = std::stoi(f[2]);
            double w = number(f[3]);
            EXPECT_TRUE(std::isnan(raw / se) ? std::isnan(w) : w == raw / se) << f[3];
            EXPECT_NEAR(raw, cm - std::pow(c1, m), 1e-12);
        }
    }
    /* the table says how each radius was chosen */
    Ran t = run({"-m", "3", "--eps-pairs", "0.7"}, lines(tiedseries(5, 120)));
    EXPECT_NE(t.out.find("pairs"), std::string::npos) << t.out;
    EXPECT_NE(t.out.find("0.7 "), std::string::npos) << t.out;
}

/* Fewer than 500 points and no permutations: the table, not csv or json,
 * ends with the line on asymptotic p-values. */
TEST(Cli, ShortSeriesNote)
{
    std::string shortx = lines(normalseries(9, 200)), longx = lines(normalseries(9, 600));
    const std::string note = "permutation p-values (-p 999) keep theirs.";
    struct Case {
        std::vector<std::string> args;
        const std::string *input;
        bool shown;
    } cases[] = {
        {{}, &shortx, true},           {{"-p", "19"}, &shortx, false}, {{"-f", "csv"}, &shortx, false},
        {{"-f", "json"}, &shortx, false}, {{}, &longx, false},
    };
    for (const Case &c : cases) {
        Ran r = run(c.args, *c.input);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out.find(note) != std::string::npos, c.shown) << r.out;
    }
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
    EXPECT_EQ(rows[0][5], "perm_pvalue");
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

/* The thread cap changes nothing in the numbers, permutations included. */
TEST(Cli, ThreadsGiveTheSameNumbers)
{
    std::string input = lines(normalseries(8, 3000));
    Ran one = run({"-f", "csv", "-m", "16", "-p", "3", "-s", "0.5,1.5", "-t", "1"}, input);
    ASSERT_EQ(one.status, 0) << one.err;
    for (const char *t : {"2", "3", "64"})
        EXPECT_EQ(run({"-f", "csv", "-m", "16", "-p", "3", "-s", "0.5,1.5", "--threads", t}, input).out, one.out)
            << t << " threads";
}

/* VELMORA_KERNELS in any case and with blanks around it names a set; a
 * name of no set leaves the best one, with a warning that names the sets. */
TEST(Cli, KernelSetsByName)
{
    Ran plain = run({"--version"});
    ASSERT_EQ(plain.status, 0);
    std::string best = plain.out.substr(plain.out.find("kernel set: ") + 12);
    best = best.substr(0, best.find(' '));
    std::string runs = plain.out.substr(plain.out.find("(this processor runs "));
    struct Case {
        const char *value;
        std::string inuse, warning;
    } cases[] = {
        {"portable", "portable", ""},
        {" Portable ", "portable", ""},
        {"PORTABLE\t", "portable", ""},
        {"bogus", best, "velmora: warning: VELMORA_KERNELS=bogus names no kernel set (portable"},
        {"avx-512", best, "velmora: warning: VELMORA_KERNELS=avx-512 names no kernel set (portable"},
        {"", best, "velmora: warning: VELMORA_KERNELS= names no kernel set (portable"},
    };
    for (const Case &c : cases) {
        setenv("VELMORA_KERNELS", c.value, 1);
        Ran r = run({"--version"});
        unsetenv("VELMORA_KERNELS");
        EXPECT_EQ(r.status, 0) << c.value;
        EXPECT_NE(r.out.find("kernel set: " + c.inuse + " " + runs), std::string::npos) << c.value << ": " << r.out;
        if (c.warning.empty()) {
            EXPECT_EQ(r.err, "") << c.value;
        } else {
            EXPECT_EQ(r.err.rfind(c.warning, 0), 0u) << c.value << ": " << r.err;
        }
        if (!c.warning.empty()) {
            EXPECT_NE(r.err.find("); " + best + " is used\n"), std::string::npos) << r.err;
        }
    }
}

/* Several columns at once: each as alone, bit for bit, on any number of
 * threads, under its name; the columns a run asks for. */
TEST(Cli, ColumnsAtOnce)
{
    std::vector<double> a = normalseries(21, 120), b = tiedseries(22, 120), c = normalseries(23, 120);
    std::string text = "date,GDP,CPI,SP500\n";
    for (size_t i = 0; i < a.size(); i++)
        text.append("2000-").append(std::to_string(i)).append(",").append(shortest(a[i])).append(",")
            .append(shortest(b[i])).append(",").append(shortest(c[i])).append("\n");
    std::string file = writefile(text);
    std::string alone;
    for (const char *col : {"2", "CPI", "4"}) {
        Ran one = run({"-f", "csv", "-m", "3", "-p", "9", "-c", col, file});
        ASSERT_EQ(one.status, 0) << one.err;
        alone += alone.empty() ? one.out : one.out.substr(one.out.find('\n') + 1);
    }
    for (const char *threads : {"1", "3", "8"}) {
        Ran list = run({"-f", "csv", "-m", "3", "-p", "9", "-t", threads, "-c", "2,CPI,4", file});
        EXPECT_EQ(list.status, 0) << list.err;
        EXPECT_EQ(list.out, alone) << threads << " threads";
        Ran all = run({"-f", "csv", "-m", "3", "-p", "9", "-t", threads, "--all-columns", file});
        EXPECT_EQ(all.out, alone) << "every column of numbers, the dates aside";
    }
    auto rows = csv(alone);
    EXPECT_EQ(rows[1].back(), "GDP");
    EXPECT_EQ(rows[3].back(), "CPI");
    Ran json = run({"-f", "json", "-m", "2", "-c", "GDP,SP500", file});
    EXPECT_EQ(jsonfield(json.out, "series"), (std::vector<std::string>{"\"GDP\"", "\"SP500\""}));
    EXPECT_EQ(json.out.front(), '[') << "a list of columns: an array of objects";
    Ran table = run({"-m", "2", "-c", "CPI", file});
    EXPECT_EQ(table.out.substr(0, table.out.find(':')), "BDS test of " + file + ", column CPI");
    struct Refused {
        std::vector<std::string> args;
        std::string message;
    } refused[] = {
        {{"-c", "2", "-c", "3"}, "velmora: -c is given twice; give the columns as one list (-c 2,4,SP500) (see velmora --help)\n"},
        {{"--column=2", "-c3"}, "velmora: -c is given twice; give the columns as one list (-c 2,4,SP500) (see velmora --help)\n"},
        {{"-c", "2", "--all-columns"}, "velmora: give --column or --all-columns, not both (see velmora --help)\n"},
        {{"-c", "2,GDP"}, "velmora: " + file + ":1: column 2 is asked for twice in --column 2,GDP\n"},
        {{"-c", "2,x"}, "velmora: " + file + ":1: no column headed 'x'\n"},
    };
    for (const Refused &r : refused) {
        std::vector<std::string> args = r.args;
        args.push_back(file);
        Ran got = run(args);
        EXPECT_EQ(got.status, 2);
        EXPECT_EQ(got.err, r.message);
    }
    unlink(file.c_str());
    /* the first refused column, named */
    Ran shortcol = run({"-c", "2,1", "-"}, "1;2\n3;4\n5;6\n7;8\n9;10\n11;12\n");
    EXPECT_EQ(shortcol.status, 2);
    EXPECT_EQ(shortcol.err, "velmora: <stdin>, column 2 has 6 values; --max-dim = 5 needs at least 7\n");
}
