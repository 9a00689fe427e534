/* The command-line program end to end: its numbers against the module's
 * own through the loader, every input error, the formats, permutations. */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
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

#include "../../stat/bds.h"
#include "../../stat/shortest.h"
#include "../support/hostedmodule.h"
#include "../support/seeded.h"

// Runs the command-line program as a child process and checks its exit status, standard output and
// standard error. One function starts the program with files as its standard streams and gathers
// the outcome, and small parsers turn csv and json text back into fields. The tests feed it a
// series by file or standard input and hold the output against the module, brute force, a second
// run or a literal text. Expected messages are mostly spelled out whole, so new wording in the
// program has to be copied here. Status -1 means the child did not exit normally.
struct Ran {
    int status;
    std::string out, err;
};

// Reads from the current offset to end of file and closes the descriptor, so the caller has to
// rewind first and must not use it afterwards.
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
 * `dir` when one is given, with at most `space` bytes of address space
 * when that is not 0. */
static Ran run(const std::vector<std::string> &args, const std::string &input = "", Out to = Out::captured,
               const std::string &dir = "", rlim_t space = 0)
{
    // mkstemp writes the final name over the X's, so these have to be writable arrays; the names
    // are needed again for unlink.
    char outname[] = "/tmp/velmora-cli-out-XXXXXX", errname[] = "/tmp/velmora-cli-err-XXXXXX",
         inname[] = "/tmp/velmora-cli-in-XXXXXX";
    // Files instead of pipes let the parent wait for the child first and read afterwards. With
    // pipes, a child that filled one would block while the parent waited for it.
    int outfd = mkstemp(outname), errfd = mkstemp(errname), infd = mkstemp(inname);
    if (write(infd, input.data(), input.size()) != static_cast<ssize_t>(input.size()))
        ADD_FAILURE() << "cannot write stdin";
    // The child shares this offset, which the write left at the end; without the rewind its
    // standard input would look empty.
    lseek(infd, 0, SEEK_SET);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(infd, 0);
        // Each write to /dev/full fails for want of space, the case WriteErrors asks for.
        dup2(to == Out::full ? open("/dev/full", O_WRONLY) : outfd, 1);
        dup2(errfd, 2);
        // Closed last, after the dup2, so that descriptor 1 is not open when the program starts
        // and writing to it gives a bad descriptor error.
        if (to == Out::closed)
            close(1);
        // 126 and 127 mark a failure to set up or start the program, apart from the 0, 1 and 2 the
        // tests expect of it.
        if (!dir.empty() && chdir(dir.c_str()) != 0)
            _exit(126);
        // A resource limit survives execv, so setting it in the child binds the program and leaves
        // the test process alone.
        struct rlimit lim = {space, space};
        if (space != 0 && setrlimit(RLIMIT_AS, &lim) != 0)
            _exit(126);
        std::vector<char *> argv{const_cast<char *>(VELMORA_CLI)};
        for (const std::string &a : args)
            argv.push_back(const_cast<char *>(a.c_str()));
        // execv finds the end of the list by this null pointer.
        argv.push_back(nullptr);
        execv(VELMORA_CLI, argv.data());
        _exit(127);
    }
    int status;
    waitpid(pid, &status, 0);
    Ran r{WIFEXITED(status) ? WEXITSTATUS(status) : -1, "", ""};
    // The child wrote through copies of these descriptors, which share their offset, so both stand
    // at the end of what was written.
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

// Writes the text to a new temporary file and returns its name, which the caller has to unlink.
// The length comes from the string's size, so NUL bytes inside the text are written too.
static std::string writefile(const std::string &text)
{
    char name[] = "/tmp/velmora-series-XXXXXX";
    int fd = mkstemp(name);
    if (write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
        ADD_FAILURE() << "cannot write " << name;
    close(fd);
    return name;
}

// One value per line with 17 significant digits, enough for each double to be read back exactly.
// The bit-for-bit comparisons depend on that.
static std::string lines(const std::vector<double> &x)
{
    std::ostringstream ss;
    ss.precision(17);
    for (double v : x)
        ss << v << "\n";
    return ss.str();
}

// Splits rows at line feeds and fields at commas, with no regard for quotes, so it suits only
// output whose fields hold no comma.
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
        // getline gives no field after a final comma: "a,b," yields two, and the empty third is
        // added here. Rows without a series name end this way.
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
    // The closing quote is part of the pattern, so a search for eps does not stop at eps_sd.
    std::string pat = "\"" + key + "\": ";
    for (size_t pos = text.find(pat); pos != std::string::npos; pos = text.find(pat, pos + 1)) {
        size_t a = pos + pat.size();
        // The value ends at the next comma or brace. A string value keeps its quotes, and one
        // holding either character would be cut short.
        size_t b = text.find_first_of(",}", a);
        out.push_back(text.substr(a, b - a));
    }
    return out;
}

// Reads each radius back from the program's eps column and gives it to the module, so a radius
// chosen as a multiple of the deviation can be checked without computing the deviation here.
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
        // Rows come in blocks, one block per radius with a row for each m from 2 to M. The first
        // case has three radii and M = 5, hence 12 rows. The inner loop moves row forward, so this
        // loop goes from block to block.
        while (row < rows.size()) {
            double eps = number(rows[row][0]);
            // The eps_sd column is filled only for a radius given in standard deviations.
            EXPECT_EQ(rows[row][1].empty(), !c.bysd);
            Outcome o = mod.bds(c.x, c.M, eps);
            ASSERT_EQ(o.w.size(), static_cast<size_t>(c.M - 1));
            for (int m = 2; m <= c.M; m++, row++) {
                // A block cut short must fail here and not index past the last row.
                ASSERT_LT(row, rows.size());
                EXPECT_EQ(std::stoi(rows[row][2]), m);
                double stat = number(rows[row][3]);
                EXPECT_TRUE(samedouble(stat, o.w[m - 2])) << rows[row][3] << " vs " << o.w[m - 2];
                // Computed from the statistic as parsed, which works because the csv text gives
                // back the very same double.
                EXPECT_TRUE(samedouble(number(rows[row][4]), pvalue(stat)));
            }
        }
    }
}

// Reads one file three ways, choosing the same column once by number and twice by name, so that
// csv, json and the table can be held against each other.
TEST(Cli, FormatsCarryTheSameNumbers)
{
    // The lambda is called on the spot to make the rows. Comments, a quoted header and blank lines
    // at the end surround the data, and 120 values must remain once they are passed over.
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
    // Without --max-dim M is 5, so the 120 values make 120 - 5 + 1 = 116 points.
    EXPECT_NE(j.out.find("\"n\": 120, \"max_dim\": 5, \"points\": 116"), std::string::npos) << j.out;
    std::vector<std::string> stats = jsonfield(j.out, "stat"), eps = jsonfield(j.out, "eps"),
                             sd = jsonfield(j.out, "eps_sd");
    ASSERT_EQ(stats.size(), rows.size() - 1);
    EXPECT_NE(t.out.find("n = 120, M = 5, N = 116"), std::string::npos) << t.out;
    // rows[0] is the csv header, so row i belongs with json value i - 1.
    for (size_t i = 1; i < rows.size(); i++) {
        EXPECT_TRUE(samedouble(number(rows[i][3]), number(stats[i - 1])));
        EXPECT_TRUE(samedouble(number(rows[i][0]), number(eps[i - 1])));
        EXPECT_EQ(rows[i][1], sd[i - 1]);
        char w[32];
        // The table shows four decimals, so the csv number is rounded the same way and its text
        // looked for anywhere in the table.
        std::snprintf(w, sizeof w, "%.4f", number(rows[i][3]));
        EXPECT_NE(t.out.find(w), std::string::npos) << w;
    }
}

/* A radius that puts every pair, or no pair, within it gives statistics
 * that are NaN by definition: the output stays, with a note on stderr. */
TEST(Cli, RadiiThatDecideEveryPair)
{
    // 30 values at M = 3 leave 30 - 3 + 1 = 28 points, the count the notes give.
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
        // Tied to the note both ways: nan where a note is expected, a number where none is.
        EXPECT_EQ(row[3] == "nan", *c.note != '\0') << c.eps;
    }
    /* at the edges: the measured points 0, 1 and 3 (the last value is
     * not measured at M = 2) are 1 apart at the closest, 3 at the farthest */
    std::string edges = writefile("0\n1\n3\n100\n");
    // The distances are 1, 2 and 3, and one equal to eps counts as within it. So 0.999 takes in no
    // pair, 1 takes in one, 2.999 still leaves one out, and 3 takes in all.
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
    // JSON has no NaN, so null stands for it, once for m = 2 and once for m = 3.
    EXPECT_EQ(jsonfield(j.out, "stat"), (std::vector<std::string>{"null", "null"}));
}

/* How a refusal of a missing value before a column's first value ends. */
#define TRIMHINT "; --trim-missing drops those before the first value and after the last"

// Each row is a file to be refused with status 2, nothing on standard output and one exact line on
// standard error. The message field starts right after the file name, and extra holds options that
// go before it.
TEST(Cli, InputErrors)
{
    // 1 << 20 is the 1048576 of the messages. A line of this length is still read, and refused
    // only as a number; one byte more brings the message about the length.
    const std::string longline(1 << 20, 'x'); /* the longest a line may be */
    struct Case {
        std::string what;
        std::string text, message;
        std::vector<std::string> extra;
    };
    std::vector<Case> cases = {
        {"word", "1\n2\nabc\n4\n", ":3: not a number 'abc'", {}},
        {"NA", "1\n2\n3\nNA\n", ":4: not a number 'NA'", {}},
        {"NaN", "1\nNaN\n", ":2: not a number 'NaN'", {}},
        {"inf", "1\n2\ninf\n", ":3: not a number 'inf'", {}},
        {"out of range", "1\n1e999\n", ":2: value out of range '1e999'", {}},
        {"underflow to zero", "1\n1e-400\n", ":2: value out of range '1e-400'", {}},
        {"negative underflow", "1\n-2e-324\n", ":2: value out of range '-2e-324'", {}},
        {"empty cell", "a,b\n1,2\n3,\n", ":3: empty value in '3,'", {"-c", "2"}},
        {"missing column", "a,b\n1,2\n", ":1: no column headed 'x'", {"-c", "x"}},
        {"two columns", "1 2\n3 4\n",
         ":1: 2 columns (1, 2); choose one with --column, several as a list (-c 2,3), or every one with "
         "--all-columns",
         {}},
        {"too few", "1\n2\n3\n4\n5\n6\n", " has 6 values; --max-dim = 5 needs at least 7", {}},
        {"empty", "", " has 0 values; --max-dim = 5 needs at least 7", {}},
        /* column numbers beyond int, and 0 */
        {"column 2^31 + 1", "1,2.5\n3,4\n", ":1: no column 2147483649 (the file has 2 columns)", {"-c", "2147483649"}},
        {"column 2^32 + 1", "1,2.5\n3,4\n", ":1: no column 4294967297 (the file has 2 columns)", {"-c", "4294967297"}},
        {"column 10^25", "1\n2\n", ":1: no column 10000000000000000000000000 (the file has 1 column)",
         {"-c", "10000000000000000000000000"}},
        {"column 0", "1,2.5\n3,4\n", ":1: no column 0 (the file has 2 columns)", {"-c", "0"}},
        {"column -1", "1,2.5\n3,4\n", ":1: no column -1 (the file has 2 columns)", {"-c", "-1"}},
        {"column 3 of 2", "a;b\n1;2\n", ":1: no column 3 (the file has 2 columns)", {"-c", "3"}},
        /* a first line that is almost a number is data, not a header */
        {"first NaN", "NaN\n1\n2\n", ":1: not a number 'NaN'" TRIMHINT, {}},
        {"first 1.5e", "1.5e\n1\n2\n", ":1: not a number '1.5e'", {}},
        {"first -", "-\n1\n2\n", ":1: not a number '-'", {}},
        {"first NA", "t,v\n# c\n\nNA,1\n2,3\n", ":4: not a number 'NA'" TRIMHINT, {"-c", "1"}},
        {"first row NA", "NA,1\n2,3\n", ":1: not a number 'NA'" TRIMHINT, {"-c", "1"}},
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
        {"line of the longest length", "1\n" + longline + "\n", ":2: not a number '" + longline.substr(0, 60) + "...'", {}},
        /* what no text file holds, refused where it is first seen */
        {"line too long", "1\n2\n" + longline + "x\n3\n", ":3: a line longer than 1048576 bytes, the most a line may have",
         {}},
        {"line too long, no end", "1\n" + longline + "x", ":2: a line longer than 1048576 bytes, the most a line may have",
         {}},
        {"line too long, CR ends", "1\r2\r" + longline + "x\r", ":3: a line longer than 1048576 bytes, the most a line may have",
         {}},
        {"NUL byte", std::string("1\n2\n3\0\n4\n", 9), ":3: a NUL byte: this is not a text file", {}},
        {"NUL bytes only", std::string(4096, '\0'), ":1: a NUL byte: this is not a text file", {}},
        {"control bytes", std::string("1\n2\n\x01\x1b[2J\\\x7f\n", 12), ":3: not a number '\\x01\\x1b[2J\\x5c\\x7f'",
         {}},
        {"not UTF-8", "1\n2\n\xff\xc3(\xc2\x85\n", ":3: not a number '\\xff\\xc3(\\xc2\\x85'", {}},
        {"UTF-8", "1\n2\nGr\xc3\xb6\xc3\x9f" "e\n", ":3: not a number 'Gr\xc3\xb6\xc3\x9f" "e'", {}},
        /* missing values never vanish: a gap between values is refused */
        {"blank line", "1\n2\n\n3\n", ":3: missing value: a blank line between values", {}},
        {"blank line, table", "a,b\n1,2\n \t \n3,4\n", ":3: missing value: a blank line between values", {"-c", "b"}},
        {"gap before a comment", "1\n\n# c\n2\n", ":2: missing value: a blank line between values", {}},
        {"row of commas", "a,b\n1,2\n,\n3,4\n", ":3: missing value: a row of empty cells ',' between values",
         {"-c", "b"}},
        {"row of tabs", "a\tb\n1\t2\n\t\n3\t4\n", ":3: missing value: a row of empty cells '\\x09' between values",
         {"-c", "b"}},
        {"row of quotes", "a;b\n1;2\n\"\";\"\"\n3;4\n",
         ":3: missing value: a row of empty cells '\"\";\"\"' between values", {"-c", "b"}},
        {"error value in the column", "a;b\n1;2\n3;#N/A\n", ":3: missing value '#N/A'", {"-c", "b"}},
        {"quoted error value", "\"a\",\"b\"\n1,2\n\"#NUM!\",3\n", ":3: missing value '#NUM!'", {"-c", "a"}},
        {"error value, any case", "1\n2\n#n/a\n", ":3: missing value '#n/a'", {}},
        {"first row an error value", "#N/A\n1\n", ":1: missing value '#N/A'" TRIMHINT, {}},
        /* line ends and encodings */
        {"CR line ends", "1\r2\rabc\r4\r", ":3: not a number 'abc'", {}},
        {"CR LF line ends", "1\r\n2\r\n\r\nabc\r\n", ":3: missing value: a blank line between values", {}},
        /* an index column's header is not data, and not the series */
        {"index column, no --column", ",x\n0,1\n1,2\n",
         ":1: 2 columns (1, x); choose one with --column, several as a list (-c 2,3), or every one with "
         "--all-columns",
         {}},
    };
    /* text in a wide encoding, with a byte-order mark or without */
    const std::pair<const char *, std::string> wide[] = {
        {"UTF-16LE", std::string("\xff\xfe" "1\0\n\0", 6)},     {"UTF-16BE", std::string("\xfe\xff\0" "1\0\n", 6)},
        {"UTF-16LE", std::string("1\0\n\0" "2\0\n\0", 8)},     {"UTF-16BE", std::string("\0" "1\0\n", 4)},
        {"UTF-32LE", std::string("\xff\xfe\0\0" "1\0\0\0", 8)}, {"UTF-32LE", std::string("1\0\0\0\n\0\0\0", 8)},
        {"UTF-32BE", std::string("\0\0\0" "1\0\0\0\n", 8)},
    };
    // The message gives the encoding and no line number, since it concerns the whole file and not
    // one value in it.
    for (const auto &[encoding, text] : wide)
        cases.push_back(
            {encoding, text, std::string(": text in ") + encoding + "; save it as UTF-8 (or ASCII) to read it", {}});
    /* every spreadsheet error value, in a column of its own */
    for (const char *e : {"#N/A", "#VALUE!", "#DIV/0!", "#NUM!", "#REF!", "#NAME?", "#NULL!"})
        cases.push_back({e, std::string("1\n2\n") + e + "\n3\n", std::string(":3: missing value '") + e + "'", {}});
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
    // A missing file fails when opened and a directory when read, and each message ends with the
    // system's own text for the error.
    Ran r = run({"/nonexistent/series.txt"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "velmora: cannot open /nonexistent/series.txt: No such file or directory\n");
    r = run({"/tmp"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "velmora: cannot read /tmp: Is a directory\n");
    // A lone - means standard input, which messages show as <stdin>.
    r = run({"-"}, "1\n2\nx\n");
    EXPECT_EQ(r.err, "velmora: <stdin>:3: not a number 'x'\n");
    /* an endless file: refused at its first piece, in little memory (a
     * sanitizer's shadow memory does not fit in a lowered address space) */
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    const rlim_t little = 0;
#else
    // 256 MB. A program that tried to take in the endless file before looking at it would run out
    // of memory and never reach the message about the NUL byte.
    const rlim_t little = 256 << 20;
#endif
    r = run({"/dev/zero"}, "", Out::captured, "", little);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "velmora: /dev/zero:1: a NUL byte: this is not a text file\n");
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
    // Makes a whole file text: the head, then for each value the line that row gives for its
    // index. The lambdas take v by reference, so v must not change once the cases are being built.
    auto table = [&](const std::string &head, const std::function<std::string(size_t)> &row) {
        std::string s = head;
        for (size_t i = 0; i < v.size(); i++)
            s += row(i) + "\n";
        return s;
    };
    // "%.6f" writes one decimal point in each text, so the find succeeds: 1.250000 becomes
    // 1,250000.
    auto comma = [&](size_t i) {
        std::string t = v[i];
        t[t.find('.')] = ',';
        return t;
    };
    auto ends = [](std::string t, const std::string &end) {
        // The search goes on behind the inserted text. With "\r\n" it would otherwise find the
        // line feed it had just put in and never finish.
        for (size_t at = t.find('\n'); at != std::string::npos; at = t.find('\n', at + end.size()))
            t.replace(at, 1, end);
        return t;
    };
    // Indexes divisible by 7 give an error value, even ones #DIV/0! and odd ones #N/A, and the
    // others give the index itself. Index 0 is among them, so the first row of data already holds
    // an error value.
    auto error = [](size_t i) { return i % 7 ? std::to_string(i) : i % 2 ? "#N/A" : "#DIV/0!"; };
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
        /* one column whose name has a blank, plain or quoted */
        {"a name with a blank", table("Monthly return\n", [&](size_t i) { return v[i]; }), ""},
        {"a name with a blank, chosen", table("Monthly return\n", [&](size_t i) { return v[i]; }), "Monthly return"},
        {"a name with a blank, by number", table("Monthly  return\n", [&](size_t i) { return v[i]; }), "1"},
        {"a quoted name with a blank", table("\"Monthly return\"\n", [&](size_t i) { return v[i]; }),
         "Monthly return"},
        {"quoted names with blanks", table("\"a b\" \"c d\"\n", [&](size_t i) { return "1 " + v[i]; }), "c d"},
        {"whole numbers and a point", table("", [&](size_t i) { return "1," + v[i]; }), "2"},
        /* exports with an index column: R's write.csv, pandas' to_csv */
        {"R write.csv",
         table("\"\",\"x\"\n", [&](size_t i) { return std::string(1, '"') + std::to_string(i + 1) + "\"," + v[i]; }),
         "x"},
        {"pandas to_csv", table(",x\n", [&](size_t i) { return std::to_string(i) + "," + v[i]; }), "x"},
        {"pandas to_csv, two columns", table(",w,x\n", [&](size_t i) { return std::to_string(i) + ",1," + v[i]; }),
         "x"},
        /* an error value in another column leaves the row and its value */
        {"error values elsewhere", table("t;x\n", [&](size_t i) { return error(i) + ";" + comma(i); }), "x"},
        {"error values elsewhere, first", table("", [&](size_t i) { return error(i) + "\t" + v[i]; }), "2"},
        /* line ends of every kind */
        {"CR line ends", ends(table("", [&](size_t i) { return v[i]; }), "\r"), ""},
        {"CR LF line ends", ends(table("x\n", [&](size_t i) { return v[i]; }), "\r\n"), ""},
        /* blank lines and empty rows outside the values, comments among them */
        {"blank lines at the ends", "\n \n\t\n" + table("", [&](size_t i) { return v[i]; }) + "\n\n  \n", ""},
        {"empty rows at the ends", ",,\n" + table("a,b\n", [&](size_t i) { return "0," + v[i]; }) + ",\n\"\",\"\"\n",
         "b"},
        {"comments among values", table("", [&](size_t i) { return v[i] + (i % 5 ? "" : "\n# five"); }), ""},
    };
    std::string plain;
    for (const std::string &t : v)
        plain += t + "\n";
    // The bare list of the same texts, on standard input with no column option, is what each
    // layout has to reproduce.
    Ran want = run({"-f", "csv"}, plain);
    ASSERT_EQ(want.status, 0) << want.err;
    /* the rows without their last field, the series' name */
    auto unnamed = [](const std::string &out) {
        // A layout with a header reports its column's name where the plain list has an empty
        // field, so the last field is dropped. The last field kept takes the line end in place of
        // a comma.
        std::string t;
        for (const std::vector<std::string> &row : csv(out))
            for (size_t f = 0; f + 1 < row.size(); f++)
                t += row[f] + (f + 2 < row.size() ? "," : "\n");
        return t;
    };
    for (const Case &c : cases) {
        std::vector<std::string> args{"-f", "csv"};
        // An empty column means the program has to find the series without being told.
        if (!c.column.empty())
            args.insert(args.end(), {"-c", c.column});
        Ran r = run(args, c.text);
        EXPECT_EQ(r.status, 0) << c.what << ": " << r.err;
        EXPECT_EQ(unnamed(r.out), unnamed(want.out)) << c.what;
    }
}

/* With the radius in standard deviations, W does not change with the
 * scale of the series, near the ends of the range of a double as well. */
TEST(Cli, ScaleFreeRadius)
{
    std::vector<double> x = normalseries(5, 200);
    Ran want = run({"-f", "csv", "-s", "0.5,1.5,2"}, lines(x));
    ASSERT_EQ(want.status, 0) << want.err;
    // Picks the statistics as text, header cell included, so that equal means equal to the last
    // printed digit.
    auto stats = [](const std::string &out) {
        std::vector<std::string> w;
        for (const auto &row : csv(out))
            w.push_back(row[3]);
        return w;
    };
    // At 1e-200 and 1e200 the squares of the values fall outside the range of a double, about
    // 1e-400 and 1e400. A deviation taken from plain squares would be 0 or inf there, and the
    // radius with it.
    for (double c : {1e-300, 1e-200, 0x1p-540, 1e-160, 1e-100, 1e-10, 3.0, 1e100, 1e154, 1e200, 1e300}) {
        std::vector<double> y(x);
        for (double &v : y)
            v *= c;
        Ran r = run({"-f", "csv", "-s", "0.5,1.5,2"}, lines(y));
        EXPECT_EQ(r.status, 0) << c << ": " << r.err;
        // The radius scales along with the values, so the same pairs stay within it and the digits
        // do not move.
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
    // In the first case the product is about 2.6e312, past the largest double of about 1.8e308; in
    // the second the deviation itself is already inf. Either way the run is refused with no
    // output.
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
        // Only the first N values count as points. The first case has N = 120 - 3 + 1 = 118 and so
        // 118 * 117 / 2 = 6903 pairs.
        int N = static_cast<int>(c.x.size()) - c.M + 1;
        std::vector<double> gaps;
        for (int i = 0; i < N; i++)
            for (int j = i + 1; j < N; j++)
                gaps.push_back(std::fabs(c.x[i] - c.x[j]));
        // In order, so that the k-th smallest distance is at index k - 1.
        std::sort(gaps.begin(), gaps.end());
        // The range covers the whole series, also the last M - 1 values that the pairs leave out.
        double lo = *std::min_element(c.x.begin(), c.x.end()), hi = *std::max_element(c.x.begin(), c.x.end());
        bool pairs = std::string(c.option) == "--eps-pairs";
        for (size_t row = 1; row < rows.size(); row++) {
            const std::vector<std::string> &f = rows[row];
            double eps = number(f[0]), given = number(pairs ? f[10] : f[11]);
            EXPECT_EQ(f[1], "") << "no multiple of the sd";
            if (pairs) {
                // The smallest number of pairs that reaches the share. For 6903 pairs and 0.7 it
                // is ceil(4832.1) = 4833, so the radius is the 4833rd smallest distance.
                std::size_t need = static_cast<std::size_t>(std::ceil(given * gaps.size()));
                EXPECT_EQ(eps, gaps[need - 1]) << c.list;
                // Pairs tied at that distance are within the radius too, so C(1) can exceed the
                // share asked for but not fall below it.
                EXPECT_GE(number(f[5]), given);
            } else {
                EXPECT_EQ(eps, given * (hi - lo)) << c.list;
            }
            /* stat = raw_stat / std_err, raw_stat = C(m) - C(1)^m */
            double c1 = number(f[5]), cm = number(f[6]), raw = number(f[8]), se = number(f[9]);
            int m = std::stoi(f[2]);
            double w = number(f[3]);
            // NaN equals nothing, itself included, so an undefined quotient gets its own test;
            // otherwise the quotient has to match exactly.
            EXPECT_TRUE(std::isnan(raw / se) ? std::isnan(w) : w == raw / se) << f[3];
            // The power may be rounded differently here than in the program, so this comparison
            // allows a small difference.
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
    // At M = 5 these lengths make 196 and 596 points, one on each side of 500.
    std::string shortx = lines(normalseries(9, 200)), longx = lines(normalseries(9, 600));
    // A piece of the line is enough to tell whether it was printed; the words before it are not
    // checked.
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

TEST(Cli, BadOptions)
{
    // 101 radii. Each is one call on the series and one per permutation, so 10000000 permutations
    // make 101 * 10000001 = 1010000101 calls, the number in the message.
    std::string radii101 = "0";
    for (int i = 1; i < 101; i++)
        radii101 += ",0";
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
        // Eight values satisfy the default M of 5, which needs seven, so a refusal can come only
        // from the options.
        Ran r = run(c.args, "1\n2\n3\n4\n5\n6\n7\n8\n");
        // A null message marks the row that asks for help: it succeeds and prints the usage text.
        if (!c.message) {
            EXPECT_EQ(r.status, 0) << c.args[0];
            EXPECT_NE(r.out.find("usage: velmora"), std::string::npos);
            continue;
        }
        EXPECT_EQ(r.status, 2) << c.args[0];
        EXPECT_EQ(r.out, "");
        // Refused options end with a pointer to --help; the messages about file contents in
        // InputErrors do not.
        EXPECT_EQ(r.err, std::string("velmora: ") + c.message + " (see velmora --help)\n");
    }
    Ran h = run({"--help"});
    EXPECT_EQ(h.status, 0);
    EXPECT_NE(h.out.find("usage: velmora"), std::string::npos);
}

/* Abbreviations, clusters, "=value" and "--" all say the same thing. */
TEST(Cli, OptionSpellings)
{
    // The first run spells each option out with its value apart; the others must print the same
    // csv to the byte.
    std::string input = lines(normalseries(8, 50));
    Ran want = run({"-m", "3", "-f", "csv", "-s", "1"}, input);
    ASSERT_EQ(want.status, 0) << want.err;
    // In order: values joined to short options, unambiguous beginnings of long names, a - for
    // standard input between the options, and the same - after the -- that ends them.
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

/* Radii and multiples are read as the numbers of a file are: blanks
 * around them allowed, no hexadecimal, no underflow to zero; -0 is 0. */
TEST(Cli, OptionNumbers)
{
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
        // At M = 2 each radius gives one row, so the rows after the header list the radii in the
        // order given.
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
        for (size_t i = 1; i < rows.size(); i++)
            read.push_back(rows[i][c.args[0] == "-e" ? 0 : 1]);
        // Compared as text, so "+2" has to come back as 2 and "-0" as 0 without its sign. The
        // column is eps for -e and eps_sd for -s.
        EXPECT_EQ(read, c.read) << c.args[1];
    }
}

/* Out of memory, the program says so in one line, with status 1, whether
 * the series comes from a file or from standard input. */
TEST(Cli, OutOfMemory)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's shadow memory does not fit in a lowered address space";
#endif
    std::string text;
    // Seventeen digits for each of a million values make a text that cannot fit under the cap,
    // while each single line stays short.
    for (double v : normalseries(7, 1000000)) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.17g\n", v);
        text += buf;
    }
    std::string file = writefile(text);
    const rlim_t space = 16 << 20; /* enough to start, not for 20 MB of text */
    // Shows that the program can start under this cap, so that the failures of the next two runs
    // come from reading the series.
    Ran started = run({"--version"}, "", Out::captured, "", space);
    Ran named = run({file}, "", Out::captured, "", space);
    // run hands over standard input as a file as well, so the name in the message is what sets
    // this run apart from the one before.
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
    // Numbers below 100000 have at most five digits, six bytes with the line end, which holds the
    // text to about 6 MB.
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
        // The message for two threads is expected only where at least two processors are online.
        if (std::string(c.threads) == "2" && sysconf(_SC_NPROCESSORS_ONLN) < 2)
            continue;
        // The thread count is given outright because the message depends on it.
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
    // The name holds a line feed, an escape, a backslash and a DEL, each shown as \x and two hex
    // digits. The backslash is escaped as well, so a name with the plain characters \x0a in it
    // does not look like one with a line feed.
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
        // Each case overwrites the same file. The unnamed stream is destroyed at the end of this
        // statement, which flushes and closes it before the program reads.
        std::ofstream(raw) << c.text;
        std::vector<std::string> args = c.args;
        args.push_back(raw);
        Ran r = run(args);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(r.err, c.err);
        // Without any output find returns npos and substr gives the empty string, which is the
        // title the refused cases expect.
        EXPECT_EQ(r.out.substr(0, r.out.find('\n')), c.title);
    }
    unlink(raw.c_str());
    // The file is gone now, so this checks the escaping in the message about opening.
    Ran r = run({raw});
    EXPECT_EQ(r.err, "velmora: cannot open " + shown + ": No such file or directory\n");
    // rmdir removes only an empty directory, hence after the unlink.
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
        // Failed output gives status 1, not the 2 of refused input or options. The first argument
        // is read only after a check, as some cases pass none.
        EXPECT_EQ(r.status, 1) << (c.args.empty() ? "" : c.args[0]);
        EXPECT_EQ(r.err, std::string("velmora: writing output: ") + c.why + "\n");
    }
}

TEST(Cli, PermutationsRepeatWithASeed)
{
    std::string input = lines(normalseries(6, 150));
    const int B = 49;
    Ran a = run({"-f", "csv", "-p", std::to_string(B), "--seed", "7", "-s", "1,1.5"}, input);
    // The very same command again: with one seed the reorderings, and so the whole output, have to
    // repeat.
    Ran b = run({"-f", "csv", "-p", std::to_string(B), "--seed", "7", "-s", "1,1.5"}, input);
    ASSERT_EQ(a.status, 0) << a.err;
    EXPECT_EQ(a.out, b.out);
    EXPECT_EQ(a.err, ""); /* no progress bar when stderr is not a terminal */
    auto rows = csv(a.out);
    // With permutations this column holds their p-value; a run without them has c1 in this place.
    EXPECT_EQ(rows[0][5], "perm_pvalue");
    // The header, then m = 2 to 5 for each of two radii: nine rows.
    ASSERT_EQ(rows.size(), 1u + 2 * 4);
    for (size_t i = 1; i < rows.size(); i++) {
        double p = number(rows[i][5]);
        // The p-value is (hits + 1) / (B + 1), counting the series itself, so with B = 49 it moves
        // in steps of 0.02 from 0.02 to 1.
        EXPECT_GE(p, 1.0 / (B + 1));
        EXPECT_LE(p, 1.0);
        /* a whole number of hits */
        double hits = p * (B + 1) - 1;
        EXPECT_NEAR(hits, std::round(hits), 1e-9);
    }
    /* a strongly dependent series: no reordering comes close */
    std::vector<double> walk(150);
    // A random walk from 0. Each step is one draw seeded by its index, so neighbours lie close
    // together, an order that shuffling destroys.
    for (size_t i = 1; i < walk.size(); i++)
        walk[i] = walk[i - 1] + normalseries(i, 1)[0];
    Ran d = run({"-f", "csv", "-p", "19", "-m", "3"}, lines(walk));
    // No hit among 19 reorderings gives (0 + 1) / (19 + 1) = 0.05, the smallest value possible.
    // Rows 1 and 2 are m = 2 and m = 3.
    for (size_t i = 1; i < 3; i++)
        EXPECT_EQ(csv(d.out)[i][5], "0.05");
}

/* The thread cap changes nothing in the numbers, permutations included. */
TEST(Cli, ThreadsGiveTheSameNumbers)
{
    std::string input = lines(normalseries(8, 3000));
    // No seed is given, so equal output below also requires that the default seed be the same from
    // run to run.
    Ran one = run({"-f", "csv", "-m", "16", "-p", "3", "-s", "0.5,1.5", "-t", "1"}, input);
    ASSERT_EQ(one.status, 0) << one.err;
    // 64 tries a cap above the number of processors many machines have.
    for (const char *t : {"2", "3", "64"})
        EXPECT_EQ(run({"-f", "csv", "-m", "16", "-p", "3", "-s", "0.5,1.5", "--threads", t}, input).out, one.out)
            << t << " threads";
}

/* The program's stderr as a terminal shows it, through script(1); `before`
 * goes before the program in the command, `after` after it. */
static std::string onterminal(const std::string &args, const std::string &before = "", const std::string &after = "")
{
    // The command stands in single quotes for the shell, so none of the three texts may hold one.
    // Only the program's standard output is thrown away; its standard error and anything echoed by
    // `after` reach the terminal. The last /dev/null takes the transcript that script writes.
    std::string cmd =
        "/usr/bin/script -qec '" + before + VELMORA_CLI + " " + args + " > /dev/null" + after + "' /dev/null";
    std::FILE *p = popen(cmd.c_str(), "r");
    // An empty text makes the searches of the calling tests fail, so a shell that did not start is
    // not passed over.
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
    // 500 reorderings and the call on the series itself make 501.
    EXPECT_NE(tty.find("/501"), std::string::npos) << tty;
    EXPECT_NE(tty.find("s left"), std::string::npos) << tty;

    // One thread, 100000 values and M = 16 are meant to make a single call last until the seconds
    // are drawn. The count stays at 0/1 while it runs.
    file = writefile(lines(normalseries(4, 100000)));
    tty = onterminal("-t 1 -m 16 " + file);
    unlink(file.c_str());
    EXPECT_NE(tty.find("0/1  0s so far"), std::string::npos) << tty;

    /* each reordering is one call for each radius */
    std::string radii = "1";
    // Starts at 1 because the text already holds the first radius, which makes 430 in all.
    for (int i = 1; i < 430; i++)
        radii += ",1";
    file = writefile(lines(normalseries(5, 60)));
    tty = onterminal("-m 2 -p 9 -s " + radii + " " + file);
    // 430 radii times 10 calls each, 9 reorderings and the series, make 4300. On a mismatch only
    // the last 300 characters are shown, as the bar is redrawn many times.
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
    // timeout sends the interrupt after one second and passes on the program's own status, which
    // the echo then prints. 130 is 128 plus 2, the number of SIGINT.
    size_t end = tty.rfind(" status=130");
    ASSERT_NE(end, std::string::npos) << tty;
    std::string before = tty.substr(0, end);
    ASSERT_GT(before.size(), 2u);
    // The last "s left" belongs to the last bar drawn, so what follows it is the end of that line
    // and the clearing.
    size_t drawn = before.rfind("s left");
    ASSERT_NE(drawn, std::string::npos) << tty;
    /* after the last line drawn: a return, blanks over it, a return */
    size_t cr = before.find('\r', drawn);
    ASSERT_NE(cr, std::string::npos) << tty.substr(drawn);
    // The text from the return after the bar up to the echoed status, which should hold the
    // clearing and nothing else.
    std::string clear = before.substr(cr);
    EXPECT_EQ(clear.front(), '\r');
    EXPECT_EQ(clear.back(), '\r');
    // Two returns and at least 48 blanks between them.
    EXPECT_GE(clear.size(), 50u);
    // The search starts behind the first return. The first character that is not a blank must be
    // the very last one, so nothing was written between the returns.
    EXPECT_EQ(clear.find_first_not_of(' ', 1), clear.size() - 1) << tty.substr(drawn);
}

/* VELMORA_KERNELS in any case and with blanks around it names a set; a
 * name of no set leaves the best one, with a warning that names the sets. */
TEST(Cli, KernelSetsByName)
{
    Ran plain = run({"--version"});
    ASSERT_EQ(plain.status, 0);
    // Skips the 12 characters of "kernel set: " and keeps the word up to the next blank. This is
    // the best set only if VELMORA_KERNELS is not already set when the test starts.
    std::string best = plain.out.substr(plain.out.find("kernel set: ") + 12);
    best = best.substr(0, best.find(' '));
    // From the parenthesis to the end of the output. This part tells what the processor runs, so
    // it must read the same whichever set is in use.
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
        // The child inherits the environment of the test process. The variable is removed right
        // after the run, so later tests do not see it.
        setenv("VELMORA_KERNELS", c.value, 1);
        Ran r = run({"--version"});
        unsetenv("VELMORA_KERNELS");
        EXPECT_EQ(r.status, 0) << c.value;
        EXPECT_NE(r.out.find("kernel set: " + c.inuse + " " + runs), std::string::npos) << c.value << ": " << r.out;
        if (c.warning.empty()) {
            EXPECT_EQ(r.err, "") << c.value;
        } else {
            // rfind from position 0 can match only at the start, so this tests a prefix. The names
            // after portable are not compared.
            EXPECT_EQ(r.err.rfind(c.warning, 0), 0u) << c.value << ": " << r.err;
        }
        if (!c.warning.empty()) {
            // The warning has to end by naming the set that is used instead.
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
    // The first column holds texts such as 2000-0, which are not numbers, so --all-columns has to
    // leave it out.
    for (size_t i = 0; i < a.size(); i++)
        text.append("2000-").append(std::to_string(i)).append(",").append(shortest(a[i])).append(",")
            .append(shortest(b[i])).append(",").append(shortest(c[i])).append("\n");
    std::string file = writefile(text);
    std::string alone;
    for (const char *col : {"2", "CPI", "4"}) {
        Ran one = run({"-f", "csv", "-m", "3", "-p", "9", "-c", col, file});
        ASSERT_EQ(one.status, 0) << one.err;
        // Strings the three outputs together under the header of the first, which is how one run
        // over the three columns should print them.
        alone += alone.empty() ? one.out : one.out.substr(one.out.find('\n') + 1);
    }
    for (const char *threads : {"1", "3", "8"}) {
        // No run here gives a seed, so each column must get the same reorderings in company as
        // alone, whatever the number of threads.
        Ran list = run({"-f", "csv", "-m", "3", "-p", "9", "-t", threads, "-c", "2,CPI,4", file});
        EXPECT_EQ(list.status, 0) << list.err;
        EXPECT_EQ(list.out, alone) << threads << " threads";
        Ran all = run({"-f", "csv", "-m", "3", "-p", "9", "-t", threads, "--all-columns", file});
        EXPECT_EQ(all.out, alone) << "every column of numbers, the dates aside";
    }
    auto rows = csv(alone);
    // At M = 3 and one radius a column takes two rows, so GDP has rows 1 and 2 and CPI starts at
    // row 3.
    EXPECT_EQ(rows[1].back(), "GDP");
    EXPECT_EQ(rows[3].back(), "CPI");
    Ran json = run({"-f", "json", "-m", "2", "-c", "GDP,SP500", file});
    EXPECT_EQ(jsonfield(json.out, "series"), (std::vector<std::string>{"\"GDP\"", "\"SP500\""}));
    EXPECT_EQ(json.out.front(), '[') << "a list of columns: an array of objects";
    Ran table = run({"-m", "2", "-c", "CPI", file});
    // The title is cut at its first colon; neither the temporary name nor the column name holds
    // one.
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
    // Both columns are one value short of seven. Column 2 is named because the list asks for it
    // first.
    EXPECT_EQ(shortcol.status, 2);
    EXPECT_EQ(shortcol.err, "velmora: <stdin>, column 2 has 6 values; --max-dim = 5 needs at least 7\n");
}

/* --trim-missing drops the missing values at a column's ends, never one
 * between two values; without it they are refused, the option named. */
TEST(Cli, TrimMissing)
{
    std::vector<double> x = normalseries(31, 60);
    std::string values = lines(x);
    Ran want = run({"-f", "csv", "-m", "3"}, values);
    ASSERT_EQ(want.status, 0) << want.err;
    struct Case {
        const char *what;
        std::string text;
        std::vector<std::string> extra;
        // The numbers of missing values to be dropped before the first value and after the last.
        long lead, trail;
    } cases[] = {
        {"NA at both ends", "NA\nNaN\n" + values + "NA\n", {}, 2, 1},
        {"empty cells of a column", "a,b\n1,\n2,\n" + [&] {
             std::string t;
             for (double v : x)
                 t += "0," + shortest(v) + "\n";
             return t;
         }() + "3,#N/A\n",
         {"-c", "b"}, 2, 1},
        {"nothing to drop", values, {}, 0, 0},
    };
    for (const Case &c : cases) {
        std::vector<std::string> args{"-f", "csv", "-m", "3", "--trim-missing"};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        // The option is passed in each case, also where nothing is missing, and must then change
        // nothing.
        Ran r = run(args, c.text);
        ASSERT_EQ(r.status, 0) << c.what << ": " << r.err;
        auto got = csv(r.out), base = csv(want.out);
        // The last field, the series name, is left out of both sides because a file with a header
        // fills it and the bare list does not.
        for (size_t i = 1; i < base.size(); i++)
            EXPECT_EQ(std::vector<std::string>(got[i].begin(), got[i].end() - 1),
                      std::vector<std::string>(base[i].begin(), base[i].end() - 1))
                << c.what;
        // Element 1 is the value after -f, so the same command runs once more with json output.
        args[1] = "json";
        std::string json = run(args, c.text).out;
        std::string trimmed = "\"trimmed\": [";
        trimmed.append(std::to_string(c.lead)).append(", ").append(std::to_string(c.trail)).append("]");
        bool said = json.find(trimmed) != std::string::npos;
        // The json names the two counts only when something was dropped; the case with 0 and 0
        // expects no such field.
        EXPECT_EQ(said, c.lead + c.trail > 0) << c.what << json.substr(0, 80);
    }
    Ran gap = run({"-m", "3", "--trim-missing"}, "NA\n1\n2\nNA\n3\n4\n5\n6\n");
    EXPECT_EQ(gap.status, 2);
    EXPECT_EQ(gap.err, "velmora: <stdin>:4: missing value 'NA' between values (--trim-missing drops only those before "
                       "the first value and after the last)\n");
    Ran table = run({"-m", "3", "--trim-missing"}, "NA\n" + values);
    // Both counts are printed even when one of them is 0.
    EXPECT_NE(table.out.find("\nmissing values dropped: 1 at the start, 0 at the end\n"), std::string::npos) << table.out;
}

/* R's write.table: a header one name short, over row names; and a radius
 * list that reads as a decimal comma runs, with a warning. */
TEST(Cli, RowNamesAndDecimalCommas)
{
    std::vector<double> x = normalseries(41, 50);
    std::string table = "\"x\" \"y\"\n";
    // Each row has three fields under a header of two names, so x belongs to the second field.
    // Taken position by position, it would pick the row numbers.
    for (size_t i = 0; i < x.size(); i++)
        table.append("\"").append(std::to_string(i + 1)).append("\" ").append(shortest(x[i])).append(" 1\n");
    Ran got = run({"-f", "csv", "-m", "2", "-c", "x"}, table);
    ASSERT_EQ(got.status, 0) << got.err;
    Ran want = run({"-f", "csv", "-m", "2"}, lines(x));
    auto rows = csv(got.out), base = csv(want.out);
    // Fatal, because row 1 of each is indexed next.
    ASSERT_EQ(rows.size(), base.size());
    EXPECT_EQ(std::vector<std::string>(rows[1].begin(), rows[1].end() - 1),
              std::vector<std::string>(base[1].begin(), base[1].end() - 1))
        << "the column named x, not the row names";
    EXPECT_EQ(rows[1].back(), "x");
    struct Comma {
        std::vector<std::string> args;
        std::string warning;
    } commas[] = {
        {{"-s", "1,5"}, "velmora: -s 1,5 runs two tests, at 1 and 5; for one at 1.5, write a decimal point\n"},
        {{"--eps", "0,25"}, "velmora: --eps 0,25 runs two tests, at 0 and 25; for one at 0.25, write a decimal point\n"},
        {{"-s", "1,1.5"}, ""},
        {{"-s", "1,5,2"}, ""},
    };
    // The warning is expected for two whole numbers, which could be one number with a decimal
    // comma. A list that already has a point, or has three entries, runs without it.
    for (const Comma &c : commas) {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"-m", "2", "-f", "csv", "-"});
        Ran r = run(args, lines(x));
        EXPECT_EQ(r.status, 0);
        /* the warning, then what the radii make of the points */
        bool warned = r.err.find("write a decimal point") != std::string::npos;
        // Only the first line is compared, since a note about a radius that takes in every pair
        // may follow. Without a warning both sides are empty.
        EXPECT_EQ(warned ? r.err.substr(0, r.err.find('\n') + 1) : "", c.warning);
        // The header and the first radius make 2 rows at M = 2, and each comma adds one: 1,5 gives
        // 3 rows and 1,5,2 gives 4.
        EXPECT_EQ(csv(r.out).size(), 2u + std::count(c.args[1].begin(), c.args[1].end(), ',')) << "a test per radius";
    }
}
