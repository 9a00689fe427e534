/* The program's table: columns that stay aligned whatever the numbers. */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <sstream>
#include <string>

#include "../../io/report.h"

// writereport needs a stream, so the text goes through a temporary file. The position after
// writing is taken as the length, which holds because nothing else has moved in the file.
static std::string table(const report &r)
{
    std::FILE *f = std::tmpfile();
    writereport(f, r, reportformat::table);
    std::string s(static_cast<size_t>(std::ftell(f)), '\0');
    // Going back to the start is also what the C library requires between writing to a stream and
    // reading from it.
    std::rewind(f);
    if (std::fread(s.data(), 1, s.size(), f) != s.size())
        ADD_FAILURE() << "cannot read the table back";
    std::fclose(f);
    return s;
}

/* The columns at which the words of a line end. */
static std::set<size_t> ends(const std::string &line)
{
    std::set<size_t> e;
    // Counts from 0: "ab  c" gives 1 and 4. The end of the line closes a word just as a blank
    // does.
    for (size_t i = 0; i < line.size(); i++)
        if (line[i] != ' ' && (i + 1 == line.size() || line[i + 1] == ' '))
            e.insert(i);
    return e;
}

TEST(Table, ColumnsStayAligned)
{
    const double nan_ = std::copysign(NAN, -1.0); /* prints as -nan through printf */
    struct Case {
        const char *what;
        double eps, stat, p;
        int permutations;
    } cases[] = {
        {"large W", 60.6789, 1254459.7, 0, 0},
        {"huge W", 60.6789, -3.5e300, 0, 49},
        {"large eps", 1.234567e-300, 2.5, 0.0124, 0},
        {"negative eps", -1.7976931348623157e308, 2.5, 0.0124, 0},
        {"NaN", 100, nan_, nan_, 19},
        {"infinite", 1e-9, -INFINITY, 0, 0},
    };
    for (const Case &c : cases) {
        report r{"x.txt", 200, 3, 198, c.permutations, radiuskind::sd, {}, ""};
        // Four rows, two radii by two dimensions. The extreme W and p-value stand at m = 3 alone,
        // so ordinary and extreme cells share each of those columns.
        for (double eps : {1.0, c.eps})
            for (int m = 2; m <= 3; m++)
                r.rows.push_back({eps, 1.5, m, m == 3 ? c.stat : 0.5, m == 3 ? c.p : 0.6, nan_, 0.5, 0.3, 0.3, 0.05, 0.01});
        std::string text = table(r);
        // The two blanks after nan ask for a cell with more text behind it; a nan that ends its
        // line does not match.
        EXPECT_EQ(std::isnan(c.stat), text.find(" nan  ") != std::string::npos) << c.what << ":\n" << text;
        std::istringstream lines(text);
        std::string line, heading;
        // The third line is the heading; the two before it are passed over.
        std::getline(lines, line);
        std::getline(lines, line);
        std::getline(lines, heading);
        std::set<size_t> columns = ends(heading);
        while (std::getline(lines, line)) {
            // Cells are held to the right edge of a heading. A missing cell passes, but one that
            // outgrows its column and pushes the rest along does not.
            for (size_t e : ends(line))
                EXPECT_TRUE(columns.count(e)) << c.what << ":\n" << heading << "\n" << line;
            EXPECT_EQ(line.find("-nan"), std::string::npos) << c.what << ": " << line;
        }
    }
}

/* Multiples of the standard deviation in four significant digits, however
 * large or small, and a title on one line whatever the file's name. */
TEST(Table, MultiplesAndTitle)
{
    struct Case {
        double epssd;
        const char *cell;
    } cases[] = {
        {1.5, "1.5"}, {0.25, "0.25"}, {1e300, "1e+300"}, {0.001, "0.001"}, {1.23456e-7, "1.235e-07"}, {0, "0"},
        {12345.678, "1.235e+04"},
    };
    for (const Case &c : cases) {
        // The radius is twice the multiple, so except at 0 a mix-up of the two cells would show.
        report r{"a\nb\x1b[2J\\.txt", 200, 2, 199, 0, radiuskind::sd,
                 {{c.epssd * 2, c.epssd, 2, 1.0, 0.3, NAN, 0.5, 0.3, 0.3, 0.05, 0.05}}, ""};
        std::istringstream lines(table(r));
        std::string title, line;
        std::getline(lines, title);
        // The newline, the escape character and the backslash of the name each come out as \x and
        // two hex digits.
        EXPECT_EQ(title, "BDS test of a\\x0ab\\x1b[2J\\x5c.txt: n = 200, M = 2, N = 199 points");
        // The third line after the title is the first row of numbers.
        for (int i = 0; i < 3; i++)
            std::getline(lines, line);
        std::istringstream cells(line);
        std::string eps, sd;
        cells >> eps >> sd;
        EXPECT_EQ(sd, c.cell) << line;
    }
}
