/* The series the program reads: every input error and its message, the
 * layouts that read as the plain list of values, missing values at a
 * column's ends, R's row names. */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "../../stat/shortest.h"
#include "../support/harness.h"
#include "../support/seeded.h"

/* How a refusal of a missing value before a column's first value ends. */
#define TRIMHINT "; --trim-missing drops those before the first value and after the last"

// Runs the program on small texts and checks what it makes of them by exit status, standard output
// and standard error. Refused input must give status 2, an empty output and one exact line that
// names the file, mostly with the line at fault. Accepted layouts are judged by comparison: a
// plain list of values is run first, and its CSV output is the reference for the same values
// written another way. The last CSV field holds the series' name, which depends on the layout, so
// it is cut off before rows are compared. Texts arrive through a temporary file or standard input,
// and each test builds its own data.
TEST(Cli, InputErrors)
{
    // 1048576 bytes is the limit itself, so the cases below stand on both sides of it. A line of
    // exactly this length is read and fails only as a number, quoted by its first 60 characters
    // and "..."; one more 'x' makes it too long, whether the line ends in LF, in CR or not at all.
    const std::string longline(1 << 20, 'x'); /* the longest a line may be */
    // The message holds only what follows the file's name, because that name is not known until
    // the text is written out. It therefore starts with ":3:" and the like where a line is at
    // fault, or with " has" where the whole series is too short.
    struct Case {
        std::string what;
        std::string text, message;
        // Options that go before the file's name, mostly the choice of a column; empty where the
        // text is to be read with the defaults.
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
    // These texts are full of zero bytes, so the encoding has to be recognised before the check
    // for NUL bytes, or the message would be the one for a file that is not text. The fault is the
    // whole file's, so no line number follows its name. The strings above are built with explicit
    // lengths because a plain literal would end at its first zero byte.
    for (const auto &[encoding, text] : wide)
        cases.push_back(
            {encoding, text, std::string(": text in ") + encoding + "; save it as UTF-8 (or ASCII) to read it", {}});
    /* every spreadsheet error value, in a column of its own */
    for (const char *e : {"#N/A", "#VALUE!", "#DIV/0!", "#NUM!", "#REF!", "#NAME?", "#NULL!"})
        cases.push_back({e, std::string("1\n2\n") + e + "\n3\n", std::string(":3: missing value '") + e + "'", {}});
    for (const Case &c : cases) {
        // The text is written to a real file, not piped, so that the message can be checked with
        // the file's own name in it.
        std::string file = writefile(c.text);
        std::vector<std::string> args = c.extra;
        args.push_back(file);
        Ran r = run(args);
        // The program has finished with the file by now; only its name is still needed, for the
        // message expected below.
        unlink(file.c_str());
        // Status 2 stands for input the program refuses, as it does for a bad option; running out
        // of memory or failing to write gives 1.
        EXPECT_EQ(r.status, 2) << c.what;
        EXPECT_EQ(r.out, "") << c.what;
        // The whole of standard error is compared, so a second line or a stray warning fails the
        // case as surely as a wrong message.
        EXPECT_EQ(r.err, "velmora: " + file + c.message + "\n") << c.what;
    }
    // The next three runs have no line to point at or no file to name. A path that does not exist
    // fails when it is opened, and the system's own reason ends the message.
    Ran r = run({"/nonexistent/series.txt"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "velmora: cannot open /nonexistent/series.txt: No such file or directory\n");
    // A directory can be opened for reading but not read, so the failure comes one step later and
    // the message says "cannot read", not "cannot open".
    r = run({"/tmp"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "velmora: cannot read /tmp: Is a directory\n");
    // A single "-" asks for standard input, which messages show as <stdin> in the place of a
    // file's name.
    r = run({"-"}, "1\n2\nx\n");
    EXPECT_EQ(r.err, "velmora: <stdin>:3: not a number 'x'\n");
    /* an endless file: refused at its first piece, in little memory (a
     * sanitizer's shadow memory does not fit in a lowered address space) */
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    const rlim_t little = 0;
#else
    // 256 MB of address space. A reader that gathered the whole input before looking at it would
    // run out here and report that instead, since /dev/zero never ends.
    const rlim_t little = 256 << 20;
#endif
    r = run({"/dev/zero"}, "", Out::captured, "", little);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "velmora: /dev/zero:1: a NUL byte: this is not a text file\n");
}

/* Each layout of the same column reads as the plain list of its values. */
TEST(Cli, LayoutsThatRead)
{
    // Values are kept as text, not as numbers, so the rounding to six decimals happens once. Each
    // layout and the plain list then carry the same digits and must read as the same numbers.
    std::vector<std::string> v; /* six decimals: the same text in every layout */
    for (double d : normalseries(12, 40)) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.6f", d);
        v.push_back(buf);
    }
    // Builds a text from a header and one row per value. The header brings its own line end and
    // may be empty for a table without one; a row is returned without its line end, which is added
    // here. It reads v by reference, so v has to be filled before the cases are built.
    auto table = [&](const std::string &head, const std::function<std::string(size_t)> &row) {
        std::string s = head;
        for (size_t i = 0; i < v.size(); i++)
            s += row(i) + "\n";
        return s;
    };
    // Writes value i with a decimal comma, so 0.512345 becomes 0,512345. It relies on there being
    // a point to replace, which "%.6f" puts into each value.
    auto comma = [&](size_t i) {
        std::string t = v[i];
        t[t.find('.')] = ',';
        return t;
    };
    // Replaces each LF by another line end. The search goes on behind the text just put in: with
    // "\r\n", "1\n2\n" becomes "1\r\n2\n" at position 1 and the search resumes at 3. Resuming at 2
    // would find the LF just written and never finish.
    auto ends = [](std::string t, const std::string &end) {
        for (size_t at = t.find('\n'); at != std::string::npos; at = t.find('\n', at + end.size()))
            t.replace(at, 1, end);
        return t;
    };
    // Gives an error value in the rows whose index is a multiple of 7 and the index itself
    // elsewhere: row 0 holds #DIV/0!, row 7 #N/A, row 14 #DIV/0! again. Row 0 matters most, since
    // in the table without a header the first line then starts with a cell that is not a number
    // and must still be taken as data.
    auto error = [](size_t i) { return i % 7 ? std::to_string(i) : i % 2 ? "#N/A" : "#DIV/0!"; };
    struct Case {
        const char *what;
        std::string text;
        // The name or number given to -c; empty where the layout has one column and must be read
        // without the option.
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
    // The reference run, on the bare list with no header and no column chosen. If it fails there
    // is nothing to compare with, hence the assertion that ends the test.
    Ran want = run({"-f", "csv"}, plain);
    ASSERT_EQ(want.status, 0) << want.err;
    /* the rows without their last field, the series' name */
    auto unnamed = [](const std::string &out) {
        // The bound f + 1 < row.size() leaves out the last field, and unlike size() - 1 it cannot
        // wrap around on an empty row. In a row of four fields, 0 and 1 are followed by a comma
        // and 2, the last one kept, by the line end.
        std::string t;
        for (const std::vector<std::string> &row : csv(out))
            for (size_t f = 0; f + 1 < row.size(); f++)
                t += row[f] + (f + 2 < row.size() ? "," : "\n");
        return t;
    };
    for (const Case &c : cases) {
        std::vector<std::string> args{"-f", "csv"};
        if (!c.column.empty())
            args.insert(args.end(), {"-c", c.column});
        // No file is named, so the text is read from standard input.
        Ran r = run(args, c.text);
        EXPECT_EQ(r.status, 0) << c.what << ": " << r.err;
        // The header row is compared along with the results, so the columns must agree as well as
        // the numbers.
        EXPECT_EQ(unnamed(r.out), unnamed(want.out)) << c.what;
    }
}

/* --trim-missing drops the missing values at a column's ends, never one
 * between two values; without it they are refused, the option named. */
TEST(Cli, TrimMissing)
{
    std::vector<double> x = normalseries(31, 60);
    std::string values = lines(x);
    // Run without --trim-missing on the values alone: what the trimmed runs must reproduce once
    // the missing values are gone.
    Ran want = run({"-f", "csv", "-m", "3"}, values);
    ASSERT_EQ(want.status, 0) << want.err;
    // lead and trail are the counts the program should report as dropped at each end. In the table
    // they are those of column b only: two empty cells before the values and one #N/A after them,
    // though column a has a number in those rows.
    struct Case {
        const char *what;
        std::string text;
        std::vector<std::string> extra;
        long lead, trail;
    } cases[] = {
        {"NA at both ends", "NA\nNaN\n" + values + "NA\n", {}, 2, 1},
        {"empty cells of a column", "a,b\n1,\n2,\n" + [&] {
             // The rows between the incomplete ones, with the same series in column b and a
             // constant 0 in column a.
             std::string t;
             for (double v : x)
                 t += "0," + shortest(v) + "\n";
             return t;
         }() + "3,#N/A\n",
         {"-c", "b"}, 2, 1},
        {"nothing to drop", values, {}, 0, 0},
    };
    for (const Case &c : cases) {
        // The format must stay the second argument, since the same list is run again below with
        // that element changed to json.
        std::vector<std::string> args{"-f", "csv", "-m", "3", "--trim-missing"};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        Ran r = run(args, c.text);
        ASSERT_EQ(r.status, 0) << c.what << ": " << r.err;
        auto got = csv(r.out), base = csv(want.out);
        // Starts at 1 to pass over the header, and drops the last field of each row because column
        // b gives the series another name.
        for (size_t i = 1; i < base.size(); i++)
            EXPECT_EQ(std::vector<std::string>(got[i].begin(), got[i].end() - 1),
                      std::vector<std::string>(base[i].begin(), base[i].end() - 1))
                << c.what;
        args[1] = "json";
        std::string json = run(args, c.text).out;
        std::string trimmed = "\"trimmed\": [";
        trimmed.append(std::to_string(c.lead)).append(", ").append(std::to_string(c.trail)).append("]");
        bool said = json.find(trimmed) != std::string::npos;
        // The JSON field is expected only when something was dropped. With two at the start and
        // one at the end it reads "trimmed": [2, 1]; with nothing to drop it has to be absent, not
        // [0, 0].
        EXPECT_EQ(said, c.lead + c.trail > 0) << c.what << json.substr(0, 80);
    }
    // The leading NA is dropped, but the one between 2 and 3 is not at an end and is refused. Its
    // line number, 4, still counts the dropped line.
    Ran gap = run({"-m", "3", "--trim-missing"}, "NA\n1\n2\nNA\n3\n4\n5\n6\n");
    EXPECT_EQ(gap.status, 2);
    EXPECT_EQ(gap.err, "velmora: <stdin>:4: missing value 'NA' between values (--trim-missing drops only those before "
                       "the first value and after the last)\n");
    // In the default table format the counts are told in a line of their own, even when one of
    // them is 0.
    Ran table = run({"-m", "3", "--trim-missing"}, "NA\n" + values);
    EXPECT_NE(table.out.find("\nmissing values dropped: 1 at the start, 0 at the end\n"), std::string::npos) << table.out;
}

/* R's write.table: a header one name short, over row names; and a radius
 * list that reads as a decimal comma runs, with a warning. */
TEST(Cli, RowNamesAndDecimalCommas)
{
    std::vector<double> x = normalseries(41, 50);
    // Two names stand over rows of three fields, the first of which is the row's name. Were the
    // names matched from the left, "x" would pick the row numbers 1 to 50.
    std::string table = "\"x\" \"y\"\n";
    for (size_t i = 0; i < x.size(); i++)
        table.append("\"").append(std::to_string(i + 1)).append("\" ").append(shortest(x[i])).append(" 1\n");
    Ran got = run({"-f", "csv", "-m", "2", "-c", "x"}, table);
    ASSERT_EQ(got.status, 0) << got.err;
    Ran want = run({"-f", "csv", "-m", "2"}, lines(x));
    auto rows = csv(got.out), base = csv(want.out);
    ASSERT_EQ(rows.size(), base.size());
    EXPECT_EQ(std::vector<std::string>(rows[1].begin(), rows[1].end() - 1),
              std::vector<std::string>(base[1].begin(), base[1].end() - 1))
        << "the column named x, not the row names";
    // The series is named as in the header, without the quotes.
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
    // Only two whole numbers around one comma draw the warning here: "1,5" could be meant as 1.5,
    // while "1,1.5" has a point already and "1,5,2" has three parts. The run goes ahead in each
    // case.
    for (const Comma &c : commas) {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"-m", "2", "-f", "csv", "-"});
        Ran r = run(args, lines(x));
        EXPECT_EQ(r.status, 0);
        /* the warning, then what the radii make of the points */
        bool warned = r.err.find("write a decimal point") != std::string::npos;
        // Compares just the first line of standard error when there is a warning, since a radius
        // such as 0 or 25 may draw further remarks. Without one the comparison is of two empty
        // strings, whatever else was said.
        EXPECT_EQ(warned ? r.err.substr(0, r.err.find('\n') + 1) : "", c.warning);
        // One header row, then a row for each radius, which is one more than the commas: "1,5"
        // gives 3 rows and "1,5,2" gives 4. This holds because -m 2 leaves a single dimension to
        // test.
        EXPECT_EQ(csv(r.out).size(), 2u + std::count(c.args[1].begin(), c.args[1].end(), ',')) << "a test per radius";
    }
}
