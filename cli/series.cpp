/* The series reader.  The file is read whole into one buffer and read in
 * place: lines and fields are views into it, numbers are parsed where they
 * stand.  Numbers are decimal (digits, sign, point, exponent); words, empty
 * cells, NA, NaN, infinities, spreadsheet error values, gaps between values
 * and values beyond the range of a double are refused with the file, the
 * line and the text. */
#include "series.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>

#include "../stat/frontend.h"
#include "fields.h"
#include "input.h"
#include "text.h"

namespace {

/* What the first line settles for the rest of the file. */
struct Layout {
    char delim;
    size_t width;                         /* fields on every line */
    std::vector<std::string_view> header; /* empty when the first line is data */
    size_t col;                           /* 0-based */
};

/* A data line's fields: how many, the chosen one, and whether all are empty. */
struct Row {
    size_t fields;
    std::string_view cell;
    bool empty;
};

enum class Kind { blank, comment, row };

} // namespace

static bool fail(std::string *error, const std::string &name, std::uint64_t line, const std::string &what)
{
    *error = name + ":" + std::to_string(line) + ": " + what;
    return false;
}

/* A trimmed line: blank, a comment ('#' but not an error value), or a row. */
static Kind kind(std::string_view line)
{
    if (line.empty())
        return Kind::blank;
    return line[0] == '#' && !errorrow(line) ? Kind::comment : Kind::row;
}

static Row scan(std::string_view line, char delim, size_t col)
{
    Row r{0, {}, true};
    Fields fields(line, delim);
    std::string_view f;
    while (fields.next(&f)) {
        if (r.fields == col)
            r.cell = f;
        r.empty = r.empty && f.empty();
        r.fields++;
    }
    return r;
}

/* The first line with something in it, or false; blank lines, comments and
 * rows of empty cells before it are skipped.  *before is where it starts. */
static bool firstrow(Lines *lines, Lines *before, std::string_view *line)
{
    for (*before = *lines; lines->next(line); *before = *lines) {
        *line = trim(*line);
        if (kind(*line) == Kind::row && !scan(*line, delimiter(*line), 0).empty)
            return true;
    }
    return false;
}

/* Names throughout, or an empty first cell over an index column (R's
 * write.csv, pandas' to_csv) and names after it. */
static bool isheader(const std::vector<std::string_view> &fields)
{
    size_t from = fields.size() > 1 && fields[0].empty() ? 1 : 0;
    for (size_t i = from; i < fields.size(); i++)
        if (numberlike(fields[i]))
            return false;
    return true;
}

/* Two whole numbers joined by one comma. */
static bool intpair(std::string_view t)
{
    size_t comma = t.find(','), a = t[0] == '+' || t[0] == '-' ? 1 : 0;
    const char *digits = "0123456789";
    return comma != std::string_view::npos && comma != a && comma + 1 != t.size() &&
           t.find_first_not_of(digits, a) == comma && t.find_first_not_of(digits, comma + 1) == std::string_view::npos;
}

/* A comma is the delimiter or a decimal comma when no header names the
 * columns and every row is two whole numbers joined by one comma. */
static bool commaunsettled(Lines lines, const Layout &l)
{
    if (l.delim != ',' || !l.header.empty())
        return false;
    std::string_view line;
    while (lines.next(&line)) {
        line = trim(line);
        if (kind(line) == Kind::row && !intpair(line))
            return false;
    }
    return true;
}

static std::string columnlist(const Layout &l)
{
    std::string names;
    for (size_t i = 0; i < l.width; i++) {
        bool named = !l.header.empty() && !l.header[i].empty();
        names += (i ? ", " : "") + (named ? std::string(l.header[i]) : std::to_string(i + 1));
    }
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

/* One row's value into *values, or false with the message. */
static bool readvalue(std::string_view line, std::uint64_t no, const Row &r, const Layout &l, const std::string &name,
                      std::vector<double> *values, std::string *error)
{
    if (r.fields != l.width)
        return fail(error, name, no,
                    std::to_string(r.fields) + (r.fields == 1 ? " field" : " fields") + " in '" + shown(line) +
                        "', where the first line has " + std::to_string(l.width));
    if (static_cast<std::int64_t>(values->size()) == MAXVALUES)
        return fail(error, name, no, "more than " + std::to_string(MAXVALUES) + " values, the most a series can have");
    double v;
    switch (number(r.cell, l.delim == ';', &v)) {
    case Num::value:
        values->push_back(v);
        return true;
    case Num::range:
        return fail(error, name, no, "value out of range '" + shown(r.cell) + "'");
    case Num::missing:
        return fail(error, name, no, "missing value '" + shown(r.cell) + "'");
    default:
        return fail(error, name, no,
                    r.cell.empty() ? "empty value in '" + shown(line) + "'" : "not a number '" + shown(r.cell) + "'");
    }
}

/* A gap between values: a blank line, or a row whose cells are all empty
 * (as a row of tabs, or of commas, is). */
static std::string gap(std::string_view raw, char delim)
{
    if (trim(raw).empty() && (delim == ' ' || raw.find(delim) == std::string_view::npos))
        return "missing value: a blank line between values";
    return "missing value: a row of empty cells '" + shown(raw) + "' between values";
}

/* The rows after the first line.  A blank line or a row of empty cells
 * between two values is a missing value; before the first value and after
 * the last it is skipped. */
static bool readrows(Lines lines, const Layout &l, const std::string &name, std::vector<double> *values,
                     std::string *error)
{
    std::uint64_t gapno = 0;
    std::string_view gaptext, raw;
    while (lines.next(&raw)) {
        std::string_view line = trim(raw);
        Kind k = kind(line);
        if (k == Kind::comment)
            continue;
        Row r = k == Kind::row ? scan(line, l.delim, l.col) : Row{0, {}, true};
        if (r.empty) {
            if (gapno == 0 && !values->empty()) {
                gapno = lines.no();
                gaptext = raw;
            }
            continue;
        }
        if (gapno != 0)
            return fail(error, name, gapno, gap(gaptext, l.delim));
        if (!readvalue(line, lines.no(), r, l, name, values, error))
            return false;
    }
    return true;
}

static bool parse(std::string_view text, const std::string &name, const std::string &column,
                  std::vector<double> *values, std::string *error)
{
    values->clear();
    if (const char *wide = wideencoding(text)) {
        *error = name + ": text in " + wide + "; save it as UTF-8 (or ASCII) to read it";
        return false;
    }
    Lines lines(withoutmark(text)), rows = lines;
    std::string_view first;
    if (!firstrow(&lines, &rows, &first))
        return true;
    std::uint64_t firstno = lines.no();
    Layout l{delimiter(first), 0, {}, 0};
    std::vector<std::string_view> fields = split(first, l.delim);
    l.width = fields.size();
    if (isheader(fields)) {
        l.header = fields;
        rows = lines;
    }
    std::string why;
    if (commaunsettled(rows, l))
        return fail(error, name, firstno,
                    "',' may be the delimiter or a decimal comma here; write decimal points, or put ';' "
                    "between fields");
    if (!pickcolumn(column, &l, &why))
        return fail(error, name, firstno, why);
    values->reserve(std::min({linecount(rows.rest()), rows.rest().size() / 2 + 2, static_cast<size_t>(MAXVALUES)}));
    return readrows(rows, l, name, values, error);
}

std::string sourcename(const std::string &file)
{
    return file == "-" ? STDINNAME : shownname(file);
}

bool parseseries(std::string_view text, const SeriesInput &in, std::vector<double> *values, std::string *error)
{
    return parse(text, sourcename(in.name), in.column, values, error);
}

namespace {

/* Open's flags: the bytes as they are (Windows' binary mode), and no
 * descriptor left to a program started meanwhile. */
#if defined(_WIN32)
constexpr int READING = O_RDONLY | O_BINARY | O_NOINHERIT;
#else
constexpr int READING = O_RDONLY | O_CLOEXEC;
#endif

/* A file opened for reading, closed on the way out. */
struct Open {
    int fd;
    ~Open()
    {
        if (fd > 0)
            close(fd);
    }
};

} // namespace

bool readseries(const SeriesInput &in, std::vector<double> *values, std::string *error)
{
    std::string name = sourcename(in.name);
    Open f{in.name == "-" ? 0 : open(in.name.c_str(), READING)};
    if (f.fd < 0) {
        *error = "cannot open " + name + ": " + std::strerror(errno);
        return false;
    }
    Buffer buf;
    int why = 0;
    if (!buf.read(f.fd, &why)) {
        *error = "cannot read " + name + ": " + std::strerror(why);
        return false;
    }
    return parse(buf.text(), name, in.column, values, error);
}
