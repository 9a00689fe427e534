/* The command-line program end to end: its numbers against the module's
 * own through the loader, every input error, the formats, permutations. */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "module.h"
#include "series.h"

// Runs the program as a child process and checks its exit status, standard output and standard
// error. lines and writefile prepare the input, run carries it to the program and returns a Ran,
// and csv, number and jsonfield take the output apart; the tests then compare the pieces with
// fixed text, with another run's output or with what Module computes. The statuses expected are 0
// for success, 2 for input or options that are refused, and 1 when the output cannot be written or
// the module cannot be used.
struct Ran {
    int status;
    std::string out, err;
};

// Reads from the descriptor's current offset to the end, so the caller rewinds first, and closes
// fd, so the caller must not close it again.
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

/* Where the program's standard output goes. */
enum class Out { captured, full, closed };

/* Runs the program with args, feeding `input` on stdin, in the directory
 * `dir` when one is given. */
static Ran run(const std::vector<std::string> &args, const std::string &input = "", Out to = Out::captured,
               const std::string &dir = "")
{
    // These are writable arrays because mkstemp puts the real name over the X's; the same arrays
    // then serve unlink at the end.
    char outname[] = "/tmp/velmora-cli-out-XXXXXX", errname[] = "/tmp/velmora-cli-err-XXXXXX",
         inname[] = "/tmp/velmora-cli-in-XXXXXX";
    // Files, unlike pipes, take any amount of output with nobody reading, so the parent can wait
    // for the child first and read afterwards without a deadlock.
    int outfd = mkstemp(outname), errfd = mkstemp(errname), infd = mkstemp(inname);
    if (write(infd, input.data(), input.size()) != static_cast<ssize_t>(input.size()))
        ADD_FAILURE() << "cannot write stdin";
    // The child shares this descriptor's offset, which the write left at the end; without the
    // rewind it would find an empty input.
    lseek(infd, 0, SEEK_SET);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(infd, 0);
        // Every write to /dev/full fails with ENOSPC, which gives the full-disk error without
        // filling a disk.
        dup2(to == Out::full ? open("/dev/full", O_WRONLY) : outfd, 1);
        dup2(errfd, 2);
        // Closed after the dup2, descriptor 1 is not open at all when the program starts, so
        // writing to it fails with EBADF.
        if (to == Out::closed)
            close(1);
        // _exit, unlike exit, does not run the test process's exit handlers or flush its copied
        // buffers a second time in the child. 126 and 127 stay apart from the 0, 1 and 2 that the
        // tests expect.
        if (!dir.empty() && chdir(dir.c_str()) != 0)
            _exit(126);
        // argv holds bare pointers into args, which outlives the execv call; execv does not change
        // the strings, so the casts only satisfy its signature.
        std::vector<char *> argv{const_cast<char *>(VELMORA_CLI)};
        for (const std::string &a : args)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        execv(VELMORA_CLI, argv.data());
        _exit(127);
    }
    int status;
    waitpid(pid, &status, 0);
    // A child ended by a signal has no exit status; -1 matches none of the expected ones, so a
    // crash fails the test that ran it.
    Ran r{WIFEXITED(status) ? WEXITSTATUS(status) : -1, "", ""};
    // The child wrote through the same open files, which left the shared offsets at the end of its
    // output.
    lseek(outfd, 0, SEEK_SET);
    lseek(errfd, 0, SEEK_SET);
    r.out = slurp(outfd);
    r.err = slurp(errfd);
    // slurp has already closed outfd and errfd, so only the input is left to close.
    close(infd);
    unlink(outname);
    unlink(errname);
    unlink(inname);
    return r;
}

// Puts text in a new file under /tmp and returns its name; the caller unlinks it.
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
    // 17 significant digits are enough for any finite double to read back unchanged, so the
    // program works on exactly the values the test holds.
    ss.precision(17);
    for (double v : x)
        ss << v << "\n";
    return ss.str();
}

// Splits at every newline and every comma, with no notion of quotes, which is enough for the
// program's unquoted columns. An empty line becomes a row without fields.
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
        // getline yields nothing after a final comma: "a," gives only "a", so the empty last field
        // is added here to keep the column count right.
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
    // The closing quote and the colon are part of the pattern, so asking for eps does not also
    // find eps_sd.
    std::string pat = "\"" + key + "\": ";
    for (size_t pos = text.find(pat); pos != std::string::npos; pos = text.find(pat, pos + 1)) {
        size_t a = pos + pat.size();
        // A value ends at the next comma or brace, which fits numbers and null but would cut an
        // array at its first comma. With neither ahead, the rest of the text is taken.
        size_t b = text.find_first_of(",}", a);
        out.push_back(text.substr(a, b - a));
    }
    return out;
}

TEST(Cli, CsvMatchesTheModule)
{
    Module mod;
    // Between them the cases cover both ways to give radii, one radius and several, radius 0 on
    // tied values, and the dimensions 2, 5 and 16, the first and last being the limits of -m.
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
        // Each radius fills M - 1 rows in a row, for m = 2 to M, and the inner loop moves row past
        // them. With M = 5 and three radii, the blocks are rows 1 to 4, 5 to 8 and 9 to 12.
        while (row < rows.size()) {
            // The eps column holds the radius itself even when the user gave multiples of the
            // standard deviation, so the printed text can go straight to the module. An exact
            // match below therefore also shows that eps was printed without loss.
            double eps = number(rows[row][0]);
            EXPECT_EQ(rows[row][1].empty(), !c.bysd);
            Outcome o = mod.bds(c.x, c.M, eps);
            ASSERT_EQ(o.w.size(), static_cast<size_t>(c.M - 1));
            for (int m = 2; m <= c.M; m++, row++) {
                // Output that stops in the middle of a block must end the test here, before
                // rows[row] is read past its end.
                ASSERT_LT(row, rows.size());
                EXPECT_EQ(std::stoi(rows[row][2]), m);
                double stat = number(rows[row][3]);
                // o.w starts at dimension 2, hence the index m - 2.
                EXPECT_TRUE(samedouble(stat, o.w[m - 2])) << rows[row][3] << " vs " << o.w[m - 2];
                // The two-sided normal p-value: erfc(|W| / sqrt(2)) equals 2 (1 - Phi(|W|)), so W
                // = 1.96 gives about 0.05.
                EXPECT_TRUE(samedouble(number(rows[row][4]), std::erfc(std::fabs(stat) / std::sqrt(2.0))));
            }
        }
    }
}

TEST(Cli, FormatsCarryTheSameNumbers)
{
    // The file mixes what the reader has to pass over: a comment before the header, a comment
    // after rows 0, 10, 20 and so on, and blank lines at the end. None of them may count as a
    // value, so n must come out as 120.
    std::string file = writefile("# a comment\n\"t\";\"value\"\n" + [] {
        std::string s;
        std::vector<double> x = normalseries(9, 120);
        for (size_t i = 0; i < x.size(); i++)
            s += std::to_string(i) + ";" + std::to_string(x[i]) + (i % 10 ? "\n" : "\n# tenth\n");
        return s + "\n\n";
    }());
    // The three runs choose the same column and radii in different ways, by name or number and
    // with short or long options, so a difference in the numbers can come only from those
    // spellings or from the format.
    Ran c = run({"-c", "value", "-s", "1,2", "-f", "csv", file});
    Ran j = run({"--column", "2", "--eps-sd=1,2", "--format=json", file});
    Ran t = run({"-c", "value", "-s", "1,2", file});
    unlink(file.c_str());
    ASSERT_EQ(c.status, 0) << c.err;
    ASSERT_EQ(j.status, 0) << j.err;
    ASSERT_EQ(t.status, 0) << t.err;
    auto rows = csv(c.out);
    // No -m was given: M is the default 5, and 120 - 5 + 1 = 116 points.
    EXPECT_NE(j.out.find("\"n\": 120, \"max_dim\": 5, \"points\": 116"), std::string::npos) << j.out;
    std::vector<std::string> stats = jsonfield(j.out, "stat"), eps = jsonfield(j.out, "eps"),
                             sd = jsonfield(j.out, "eps_sd");
    // Each CSV row after the header has one JSON object with its own eps, eps_sd and stat, so row
    // i pairs with entry i - 1 of each list.
    ASSERT_EQ(stats.size(), rows.size() - 1);
    EXPECT_NE(t.out.find("n = 120, M = 5, N = 116"), std::string::npos) << t.out;
    for (size_t i = 1; i < rows.size(); i++) {
        EXPECT_TRUE(samedouble(number(rows[i][3]), number(stats[i - 1])));
        EXPECT_TRUE(samedouble(number(rows[i][0]), number(eps[i - 1])));
        EXPECT_EQ(rows[i][1], sd[i - 1]);
        // The table rounds to four decimals, so only that text can be looked for. The search
        // covers the whole table and does not tie the number to its row.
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
    // At M = 3 the 30 values make the 28 points that the notes name. The last case, with an empty
    // note, is the control: an ordinary radius gives a number and leaves stderr empty.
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
        // Both sides are conditions: the statistic is nan exactly when a note is expected.
        EXPECT_EQ(row[3] == "nan", *c.note != '\0') << c.eps;
    }
    Ran c = run({"-f", "csv", "-e", "100", "-m", "3", file});
    Ran j = run({"-f", "json", "-e", "100", "-m", "3", file});
    unlink(file.c_str());
    // The second field is empty because the radius was not given in standard deviations.
    EXPECT_EQ(csv(c.out)[1], (std::vector<std::string>{"100", "", "2", "nan", "nan"}));
    // JSON has no NaN, so the undefined statistics of m = 2 and m = 3 are written as null.
    EXPECT_EQ(jsonfield(j.out, "stat"), (std::vector<std::string>{"null", "null"}));
}

TEST(Cli, InputErrors)
{
    // Ten million characters in one field: the message must quote only the first 60 and then
    // "...", however long the line is.
    const std::string longline(10000000, 'x');
    // message is what follows the file's name, starting with the line number where one line is at
    // fault; that number counts comments, blank lines and the header. Faults of the whole series
    // have no line number: 6 values are one short of the M + 2 = 7 that the default M = 5 needs.
    struct Case {
        const char *what;
        std::string text, message;
        std::vector<std::string> extra;
    } cases[] = {
        {"word", "1\n2\nabc\n4\n", ":3: not a number 'abc'", {}},
        {"NA", "1\n2\n3\nNA\n", ":4: not a number 'NA'", {}},
        {"NaN", "1\nNaN\n", ":2: not a number 'NaN'", {}},
        {"inf", "1\n2\ninf\n", ":3: not a number 'inf'", {}},
        {"out of range", "1\n1e999\n", ":2: value out of range '1e999'", {}},
        {"empty cell", "a,b\n1,2\n3,\n", ":3: empty value in '3,'", {"-c", "2"}},
        {"missing column", "a,b\n1,2\n", ":1: no column headed 'x'", {"-c", "x"}},
        {"two columns", "1 2\n3 4\n", ":1: 2 columns (1, 2); choose one with --column", {}},
        {"too few", "1\n2\n3\n4\n5\n6\n", ": 6 values; M = 5 needs at least 7", {}},
        {"empty", "", ": 0 values; M = 5 needs at least 7", {}},
        /* column numbers beyond int, and 0 */
        {"column 2^31 + 1", "1,2.5\n3,4\n", ":1: no column 2147483649 (the file has 2 columns)", {"-c", "2147483649"}},
        {"column 2^32 + 1", "1,2.5\n3,4\n", ":1: no column 4294967297 (the file has 2 columns)", {"-c", "4294967297"}},
        {"column 10^25", "1\n2\n", ":1: no column 10000000000000000000000000 (the file has 1 column)",
         {"-c", "10000000000000000000000000"}},
        {"column 0", "1,2.5\n3,4\n", ":1: no column 0 (the file has 2 columns)", {"-c", "0"}},
        {"column -1", "1,2.5\n3,4\n", ":1: no column -1 (the file has 2 columns)", {"-c", "-1"}},
        {"column 3 of 2", "a;b\n1;2\n", ":1: no column 3 (the file has 2 columns)", {"-c", "3"}},
        /* a first line that is almost a number is data, not a header */
        {"first NaN", "NaN\n1\n2\n", ":1: not a number 'NaN'", {}},
        {"first 1.5e", "1.5e\n1\n2\n", ":1: not a number '1.5e'", {}},
        {"first -", "-\n1\n2\n", ":1: not a number '-'", {}},
        {"first NA", "t,v\n# c\n\nNA,1\n2,3\n", ":4: not a number 'NA'", {"-c", "1"}},
        {"first row NA", "NA,1\n2,3\n", ":1: not a number 'NA'", {"-c", "1"}},
        /* ragged rows */
        {"wider row", "1.5\n2.5 3.7\n", ":2: 2 fields in '2.5 3.7', where the first line has 1", {}},
        {"short row", "1,2.5\n3\n", ":2: 1 field in '3', where the first line has 2", {"-c", "2"}},
        {"wider than header", "a,b\n1,2\n3,4,5\n", ":3: 3 fields in '3,4,5', where the first line has 2", {"-c", "2"}},
        /* a comma that the file does not settle */
        {"decimal comma or delimiter", "1,5\n2,25\n-3,125\n",
         ":1: ',' may be the delimiter or a decimal comma here; write decimal points, or put ';' between fields", {}},
        {"decimal comma, column given", "1,5\n2,25\n",
         ":1: ',' may be the delimiter or a decimal comma here; write decimal points, or put ';' between fields",
         {"-c", "2"}},
        {"two decimal commas", "a;b\n1,2,3;4\n", ":2: not a number '1,2,3'", {"-c", "1"}},
        /* the same name twice */
        {"name twice", "x,y,x\n1,2,3\n", ":1: columns 1, 3 are all headed 'x'; choose one by number", {"-c", "x"}},
        /* what a message quotes */
        {"10 MB line", "1\n" + longline + "\n", ":2: not a number '" + longline.substr(0, 60) + "...'", {}},
        {"control bytes", std::string("1\n2\n\x01\x1b[2J\\\x7f\n", 12), ":3: not a number '\\x01\\x1b[2J\\x5c\\x7f'",
         {}},
        {"not UTF-8", "1\n2\n\xff\xc3(\xc2\x85\n", ":3: not a number '\\xff\\xc3(\\xc2\\x85'", {}},
        {"UTF-8", "1\n2\nGr\xc3\xb6\xc3\x9f" "e\n", ":3: not a number 'Gr\xc3\xb6\xc3\x9f" "e'", {}},
    };
    for (const Case &c : cases) {
        std::string file = writefile(c.text);
        std::vector<std::string> args = c.extra;
        args.push_back(file);
        Ran r = run(args);
        unlink(file.c_str());
        EXPECT_EQ(r.status, 2) << c.what;
        // A refused input must leave standard output empty, so that a script reading it does not
        // take part of a result for the whole.
        EXPECT_EQ(r.out, "") << c.what;
        EXPECT_EQ(r.err, "velmora: " + file + c.message + "\n") << c.what;
    }
    Ran r = run({"/nonexistent/series.txt"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "velmora: cannot open /nonexistent/series.txt: No such file or directory\n");
    // Opening a directory for reading succeeds and only the read fails, which is why the message
    // says "cannot read" here and "cannot open" above.
    r = run({"/tmp"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "velmora: cannot read /tmp: Is a directory\n");
    // "-" stands for standard input, which messages call <stdin>.
    r = run({"-"}, "1\n2\nx\n");
    EXPECT_EQ(r.err, "velmora: <stdin>:3: not a number 'x'\n");
}

/* Each layout of the same column reads as the plain list of its values. */
TEST(Cli, LayoutsThatRead)
{
    std::vector<std::string> v; /* six decimals: the same text in every layout */
    for (double d : normalseries(12, 40)) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.6f", d);
        v.push_back(buf);
    }
    // One row for each value after the given head; row gets the index, so a layout can put other
    // columns around v[i].
    auto table = [&](const std::string &head, const std::function<std::string(size_t)> &row) {
        std::string s = head;
        for (size_t i = 0; i < v.size(); i++)
            s += row(i) + "\n";
        return s;
    };
    auto comma = [&](size_t i) {
        std::string t = v[i];
        // "%.6f" wrote a point into every one of these finite values, so find has a position to
        // return.
        t[t.find('.')] = ',';
        return t;
    };
    // An empty column means that -c is left out. In the last case the comma counts as a delimiter
    // because the second field has a decimal point of its own; rows such as "1,5" leave that open
    // and are refused in InputErrors.
    struct Case {
        const char *what;
        std::string text;
        std::string column;
    } cases[] = {
        {"byte-order mark",
         "\xEF\xBB\xBF" + table("YEAR,V\n", [&](size_t i) { return std::to_string(1700 + i) + "," + v[i]; }), "V"},
        {"byte-order mark, first column",
         "\xEF\xBB\xBF" + table("V,YEAR\n", [&](size_t i) { return v[i] + ",1"; }), "V"},
        {"byte-order mark, no header", "\xEF\xBB\xBF" + table("", [&](size_t i) { return v[i]; }), ""},
        {"decimal commas", table("t;x\n", [&](size_t i) { return std::to_string(i) + ";" + comma(i); }), "x"},
        {"decimal commas, no header", table("", [&](size_t i) { return comma(i) + ";" + std::to_string(i); }), "1"},
        {"names with digits", table("x1\tx2\n", [&](size_t i) { return "0\t" + v[i]; }), "x2"},
        {"quoted names", table("\"a;b\",\"c\"\n", [&](size_t i) { return v[i] + ",1"; }), "a;b"},
        {"whole numbers and a point", table("", [&](size_t i) { return "1," + v[i]; }), "2"},
    };
    std::string plain;
    for (const std::string &t : v)
        plain += t + "\n";
    // The plain list is the reference. Comparing whole outputs as text is stricter than comparing
    // numbers: one value read differently in any layout would show.
    Ran want = run({"-f", "csv"}, plain);
    ASSERT_EQ(want.status, 0) << want.err;
    for (const Case &c : cases) {
        std::vector<std::string> args{"-f", "csv"};
        if (!c.column.empty())
            args.insert(args.end(), {"-c", c.column});
        Ran r = run(args, c.text);
        EXPECT_EQ(r.status, 0) << c.what << ": " << r.err;
        EXPECT_EQ(r.out, want.out) << c.what;
    }
}

/* With the radius in standard deviations, W does not change with the
 * scale of the series, near the ends of the range of a double as well. */
TEST(Cli, ScaleFreeRadius)
{
    std::vector<double> x = normalseries(5, 200);
    Ran want = run({"-f", "csv", "-s", "0.5,1.5,2"}, lines(x));
    ASSERT_EQ(want.status, 0) << want.err;
    // Only the stat column is compared, since the eps column grows with the scale.
    auto stats = [](const std::string &out) {
        std::vector<std::string> w;
        for (const auto &row : csv(out))
            w.push_back(row[3]);
        return w;
    };
    // Squares of values at the outer scales leave the range of a double: (2^-540)^2 = 2^-1080 is
    // below the smallest subnormal, 2^-1074, and (1e200)^2 is above the largest double. A standard
    // deviation from plain sums of squares would come out as 0 or inf there.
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
    // In the first case the deviation is finite, but 2.59e12 times 1e300 passes the largest
    // double, about 1.798e308. In the second every value is finite, but the deviation, about
    // 1.817e308, already passes it, so the message shows inf for both numbers.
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

TEST(Cli, BadOptions)
{
    // A null message marks the help case. An option that needs a value takes the next argument
    // even when it begins with a dash, so "-e -1" is a bad radius and not an unknown option.
    // Messages name a long option in full, as --eps-sd for --eps-s, and --e is ambiguous while the
    // exact --eps is not.
    struct Case {
        std::vector<std::string> args;
        const char *message; /* what the line says before the hint */
    } cases[] = {
        {{"-m", "1"}, "-m wants a whole number from 2 to 16, not '1'"},
        {{"-m", "17"}, "-m wants a whole number from 2 to 16, not '17'"},
        {{"--max-dim", "x"}, "--max-dim wants a whole number from 2 to 16, not 'x'"},
        {{"-e", "-1"}, "-e wants radii of zero or more, not '-1'"},
        {{"--eps", "1,,2"}, "--eps wants radii of zero or more, not ''"},
        {{"--eps-s=nan"}, "--eps-sd wants radii of zero or more, not 'nan'"},
        {{"-e", "1", "-s", "1"}, "--eps and --eps-sd do not go together"},
        {{"-f", "xml"}, "-f wants table, csv or json, not 'xml'"},
        {{"--bogus"}, "unknown option --bogus"},
        {{"--bogus=3"}, "unknown option --bogus"},
        {{"-p", "-3"}, "-p wants a whole number from 0 to 10000000, not '-3'"},
        {{"-m"}, "option -m needs a value"},
        {{"--seed"}, "option --seed needs a value"},
        {{"a", "b"}, "one series at a time: unexpected b"},
        {{"-Xm", "5"}, "unknown option -X in -Xm"},
        {{"-mX"}, "-m wants a whole number from 2 to 16, not 'X'"},
        {{"-m", "2", "-weird.txt"}, "unknown option -w in -weird.txt"},
        {{"-hX"}, nullptr}, /* help: nothing after it is read */
        {{"--e", "1"}, "option --e is ambiguous: --eps, --eps-sd"},
        {{"--help=x"}, "option --help takes no value: --help=x"},
        {{"--vers=1"}, "option --version takes no value: --vers=1"},
        {{"-t", "0"}, "-t wants a whole number from 1 to 4096, not '0'"},
        {{"--threads", "two"}, "--threads wants a whole number from 1 to 4096, not 'two'"},
    };
    for (const Case &c : cases) {
        // Eight values are a series that the default M = 5 accepts, so only the options can be at
        // fault.
        Ran r = run(c.args, "1\n2\n3\n4\n5\n6\n7\n8\n");
        if (!c.message) {
            EXPECT_EQ(r.status, 0) << c.args[0];
            EXPECT_NE(r.out.find("usage: velmora"), std::string::npos);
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
    Ran want = run({"-m", "3", "-f", "csv", "-s", "1"}, input);
    ASSERT_EQ(want.status, 0) << want.err;
    // A cluster carries its value attached, a long option may be cut to any prefix that fits one
    // name only, "-" may stand between options, and after "--" what follows is an operand.
    const std::vector<std::string> cases[] = {
        {"-m3", "-fcsv", "-s1"},
        {"--max=3", "--form", "csv", "--eps-sd=1"},
        {"-f", "csv", "-", "-m", "3", "-s", "1"},
        {"-m", "3", "-s", "1", "-f", "csv", "--", "-"},
    };
    for (const auto &args : cases) {
        Ran r = run(args, input);
        EXPECT_EQ(r.status, 0) << args[0] << ": " << r.err;
        EXPECT_EQ(r.out, want.out) << args[0];
    }
}

/* Every failed write is reported, whatever was being written. */
TEST(Cli, WriteErrors)
{
    std::string input = lines(normalseries(2, 40));
    // The cases cover results, help and version text, since each is output that a script may
    // depend on.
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
        // Two cases have no arguments, so args[0] may be read only after the check.
        EXPECT_EQ(r.status, 1) << (c.args.empty() ? "" : c.args[0]);
        EXPECT_EQ(r.err, std::string("velmora: writing output: ") + c.why + "\n");
    }
}

TEST(Cli, ModuleThatCannotBeUsed)
{
    std::string input = lines(normalseries(1, 40));
    Ran r = run({"--module", "/nonexistent/velmora.so"}, input);
    EXPECT_EQ(r.status, 1);
    // Only the beginning is compared, because the system's loader words the reason itself.
    EXPECT_NE(r.err.find("cannot load module /nonexistent/velmora.so"), std::string::npos) << r.err;
    /* a bare name is a file in the working directory */
    char dir[] = "/tmp/velmora-module-XXXXXX";
    ASSERT_TRUE(mkdtemp(dir));
    std::string link = std::string(dir) + "/velmora.so";
    ASSERT_EQ(symlink(VELMORA_MODULE, link.c_str()), 0);
    // The link exists only in dir, so the run has to start there for the bare name to be found.
    // The matching output shows that the module was loaded through it.
    r = run({"--module", "velmora.so", "-f", "csv"}, input, Out::captured, dir);
    Ran beside = run({"-f", "csv"}, input);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, beside.out);
    // The same name from the test's own directory must fail. The message shows "./velmora.so":
    // dlopen searches the system's library paths for a name without a slash, and the prefix keeps
    // it to the working directory.
    r = run({"--module", "velmora.so"}, input);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cannot load module ./velmora.so"), std::string::npos) << r.err;
    // rmdir removes only an empty directory, so the link goes first; unlink takes away the link
    // and not the module it points to.
    unlink(link.c_str());
    rmdir(dir);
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
    // The header, then two radii with four dimensions each, m = 2 to 5.
    ASSERT_EQ(rows.size(), 1u + 2 * 4);
    for (size_t i = 1; i < rows.size(); i++) {
        double p = number(rows[i][5]);
        // The p-value is (hits + 1) / (B + 1), the series' own order counting as one, so it cannot
        // fall below 1 / 50 = 0.02 for 49 reorderings.
        EXPECT_GE(p, 1.0 / (B + 1));
        EXPECT_LE(p, 1.0);
        /* a whole number of hits */
        double hits = p * (B + 1) - 1;
        EXPECT_NEAR(hits, std::round(hits), 1e-9);
    }
    /* a strongly dependent series: no reordering comes close */
    std::vector<double> walk(150);
    // A random walk from 0; each step is drawn with its own seed i, so the series is the same in
    // every run.
    for (size_t i = 1; i < walk.size(); i++)
        walk[i] = walk[i - 1] + normalseries(i, 1)[0];
    Ran d = run({"-f", "csv", "-p", "19", "-m", "3"}, lines(walk));
    // With no hits among 19 reorderings the p-value is 1 / 20, printed as 0.05, in the rows for m
    // = 2 and m = 3.
    for (size_t i = 1; i < 3; i++)
        EXPECT_EQ(csv(d.out)[i][5], "0.05");
}

/* The thread cap changes nothing in the numbers, permutations included. */
TEST(Cli, ThreadsGiveTheSameNumbers)
{
    std::string input = lines(normalseries(8, 3000));
    Ran one = run({"-f", "csv", "-m", "16", "-p", "3", "-s", "0.5,1.5", "-t", "1"}, input);
    ASSERT_EQ(one.status, 0) << one.err;
    // 2 and 3 split the work evenly and unevenly, and 64 asks for more threads than many machines
    // have processors. The outputs are compared as text, so a change in the last digit of any
    // number would show.
    for (const char *t : {"2", "3", "64"})
        EXPECT_EQ(run({"-f", "csv", "-m", "16", "-p", "3", "-s", "0.5,1.5", "--threads", t}, input).out, one.out)
            << t << " threads";
}

/* The program's stderr as a terminal shows it, through script(1). */
static std::string onterminal(const std::string &args)
{
    // script gives the command a pseudo-terminal and copies what appears there to its own output,
    // which popen reads. The program's stdout goes to /dev/null, so only its stderr is seen, and
    // the last /dev/null takes script's log file. The command stands in single quotes, so args
    // must not contain one.
    std::string cmd = std::string("/usr/bin/script -qec '") + VELMORA_CLI + " " + args + " > /dev/null' /dev/null";
    std::FILE *p = popen(cmd.c_str(), "r");
    // An empty result makes the caller's searches fail, which reports the problem there.
    if (!p)
        return "";
    std::string tty;
    char buf[4096];
    size_t got;
    while ((got = std::fread(buf, 1, sizeof buf, p)) > 0)
        tty.append(buf, got);
    pclose(p);
    return tty;
}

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
    // One default radius makes one call on the series itself, and 500 reorderings add 500 more:
    // 501.
    EXPECT_NE(tty.find("/501"), std::string::npos) << tty;
    EXPECT_NE(tty.find("s left"), std::string::npos) << tty;

    // Without -p there is a single call, so the bar has no finished call to estimate from and
    // shows the time taken instead. 100000 values at M = 16 on one thread are meant to keep that
    // call going long enough for the text to appear.
    file = writefile(lines(normalseries(4, 100000)));
    tty = onterminal("-t 1 -m 16 " + file);
    unlink(file.c_str());
    EXPECT_NE(tty.find("0/1  0s so far"), std::string::npos) << tty;
}
