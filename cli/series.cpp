/* The series reader.  Numbers are decimal (digits, sign, point, exponent);
 * words, empty cells, NA, NaN, infinities and values beyond the range of a
 * double are refused with the file, the line and the text. */
#include "series.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "fields.h"

namespace {

struct Line {
    int no;
    std::string text;
};

/* What the first line settles for the rest of the file. */
struct Layout {
    char delim;
    size_t width;                    /* fields on every line */
    std::vector<std::string> header; /* empty when the first line is data */
    size_t col;                      /* 0-based */
};

} // namespace

static bool fail(std::string *error, const std::string &name, int line, const std::string &what)
{
    *error = name + ":" + std::to_string(line) + ": " + what;
    return false;
}

/* The lines that hold data or a header: no byte-order mark, no blank
 * lines, no comments. */
static std::vector<Line> content(const std::string &text)
{
    std::vector<Line> out;
    std::istringstream lines(text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? text.substr(3) : text);
    std::string raw;
    for (int no = 1; std::getline(lines, raw); no++) {
        std::string line = trim(raw);
        if (!line.empty() && line[0] != '#')
            out.push_back({no, line});
    }
    return out;
}

static bool isheader(const std::vector<std::string> &fields)
{
    for (const std::string &f : fields)
        if (numberlike(f))
            return false;
    return true;
}

/* A comma is the delimiter or a decimal comma when no header names the
 * columns and every line is two whole numbers joined by one comma. */
static bool commaunsettled(const std::vector<Line> &lines, const Layout &l)
{
    if (l.delim != ',' || !l.header.empty() || lines.empty())
        return false;
    for (const Line &line : lines) {
        const std::string &t = line.text;
        size_t comma = t.find(','), a = t[0] == '+' || t[0] == '-' ? 1 : 0;
        if (comma == std::string::npos || comma == a || comma + 1 == t.size() ||
            t.find_first_not_of("0123456789", a) != comma ||
            t.find_first_not_of("0123456789", comma + 1) != std::string::npos)
            return false;
    }
    return true;
}

static std::string columnlist(const Layout &l)
{
    std::string names;
    for (size_t i = 0; i < l.width; i++)
        names += (i ? ", " : "") + (l.header.empty() ? std::to_string(i + 1) : l.header[i]);
    return shown(names);
}

/* --column as a number from 1 to the width, or a name in the header. */
static bool pickcolumn(const std::string &want, Layout *l, std::string *why)
{
    std::string columns = std::to_string(l->width) + (l->width == 1 ? " column" : " columns");
    if (want.empty()) {
        l->col = 0;
        *why = columns + " (" + columnlist(*l) + "); choose one with --column";
        return l->width == 1;
    }
    size_t sign = want[0] == '+' || want[0] == '-' ? 1 : 0;
    if (want.size() > sign && want.find_first_not_of("0123456789", sign) == std::string::npos) {
        unsigned long long k = 0;
        auto res = std::from_chars(want.data() + sign, want.data() + want.size(), k);
        *why = "no column " + shown(want) + " (the file has " + columns + ")";
        l->col = static_cast<size_t>(k - 1);
        return sign == 0 && res.ec == std::errc() && k >= 1 && k <= l->width;
    }
    std::string at;
    for (size_t i = 0; i < l->header.size(); i++)
        if (l->header[i] == want) {
            at += (at.empty() ? "" : ", ") + std::to_string(i + 1);
            l->col = i;
        }
    if (at.empty())
        *why = "no column headed '" + shown(want) + "'";
    else if (at.find(',') != std::string::npos)
        *why = "columns " + at + " are all headed '" + shown(want) + "'; choose one by number";
    return !at.empty() && at.find(',') == std::string::npos;
}

/* One data line's value into *values, or false with the message. */
static bool readvalue(const Line &line, const Layout &l, const std::string &name, std::vector<double> *values,
                      std::string *error)
{
    std::vector<std::string> fields = split(line.text, l.delim);
    if (fields.size() != l.width)
        return fail(error, name, line.no,
                    std::to_string(fields.size()) + (fields.size() == 1 ? " field" : " fields") + " in '" +
                        shown(line.text) + "', where the first line has " + std::to_string(l.width));
    const std::string &f = fields[l.col];
    double v;
    switch (number(f, l.delim == ';', &v)) {
    case 0:
        values->push_back(v);
        return true;
    case 2:
        return fail(error, name, line.no, "value out of range '" + shown(f) + "'");
    default:
        return fail(error, name, line.no,
                    f.empty() ? "empty value in '" + shown(line.text) + "'" : "not a number '" + shown(f) + "'");
    }
}

bool parseseries(const std::string &text, const SeriesInput &in, std::vector<double> *values, std::string *error)
{
    values->clear();
    std::vector<Line> lines = content(text);
    if (lines.empty())
        return true;
    int firstno = lines[0].no;
    Layout l{delimiter(lines[0].text), 0, {}, 0};
    std::vector<std::string> first = split(lines[0].text, l.delim);
    l.width = first.size();
    if (isheader(first)) {
        l.header = first;
        lines.erase(lines.begin());
    }
    std::string why;
    if (commaunsettled(lines, l))
        return fail(error, in.name, firstno,
                    "',' may be the delimiter or a decimal comma here; write decimal points, or put ';' "
                    "between fields");
    if (!pickcolumn(in.column, &l, &why))
        return fail(error, in.name, firstno, why);
    for (const Line &line : lines)
        if (!readvalue(line, l, in.name, values, error))
            return false;
    return true;
}

bool readseries(const SeriesInput &in, std::vector<double> *values, std::string *error)
{
    bool stdin_ = in.name == "-";
    std::FILE *f = stdin_ ? stdin : std::fopen(in.name.c_str(), "rb");
    if (!f) {
        *error = "cannot open " + in.name + ": " + std::strerror(errno);
        return false;
    }
    std::string text;
    char buf[65536];
    size_t got;
    while ((got = std::fread(buf, 1, sizeof buf, f)) > 0)
        text.append(buf, got);
    bool bad = std::ferror(f);
    int why = errno;
    if (!stdin_)
        std::fclose(f);
    SeriesInput named = in;
    if (stdin_)
        named.name = "<stdin>";
    if (bad) {
        *error = "cannot read " + named.name + ": " + std::strerror(why);
        return false;
    }
    return parseseries(text, named, values, error);
}
