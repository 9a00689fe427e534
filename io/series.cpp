/* The series reader.  The file is read whole into one buffer and read in
 * place: lines and fields are views into it, numbers are parsed where they
 * stand.  Numbers are decimal (digits, sign, point, exponent); words, empty
 * cells, NA, NaN, infinities, spreadsheet error values, gaps between values
 * and values beyond the range of a double are refused with the file, the
 * line and the text; so are a NUL byte and a line longer than MAXLINE. */
#include "series.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "../stat/frontend.h"
#include "fields.h"
#include "shown.h"
#include "input.h"
#include "text.h"

namespace {

/* What the first line settles for the rest of the file. */
struct layout {
    char delim;
    size_t width;                         /* fields on every line */
    std::vector<std::string_view> header; /* empty when the first line is data */
    std::vector<size_t> cols;             /* the columns read, 0-based */
    std::vector<int> slot;                /* by field: its place in cols, or -1 */
    bool trim;
};

/* A data line's fields: how many, the chosen ones (by place in cols), and
 * whether all are empty. */
struct rowcells {
    size_t fields;
    std::vector<std::string_view> cells;
    bool empty;
};

enum class linekind { blank, comment, row };

} // namespace

static bool fail(std::string *error, const std::string &name, std::uint64_t line, const std::string &what)
{
    *error = name + ":" + std::to_string(line) + ": " + what;
    return false;
}

/* A trimmed line: blank, a comment ('#' but not an error value), or a row. */
static linekind kind(std::string_view line)
{
    if (line.empty())
        return linekind::blank;
    return line[0] == '#' && !errorrow(line) ? linekind::comment : linekind::row;
}

/* The fields of a line into *r, the chosen ones in their places. */
static void scan(std::string_view line, char delim, const std::vector<int> &slot, rowcells *r)
{
    r->fields = 0;
    r->empty = true;
    std::fill(r->cells.begin(), r->cells.end(), std::string_view());
    linefields fields(line, delim);
    std::string_view f;
    while (fields.next(&f)) {
        if (r->fields < slot.size() && slot[r->fields] >= 0)
            r->cells[static_cast<size_t>(slot[r->fields])] = f;
        r->empty = r->empty && f.empty();
        r->fields++;
    }
}

static bool emptyrow(std::string_view line, char delim)
{
    rowcells r{0, {}, true};
    scan(line, delim, {}, &r);
    return r.empty;
}

/* The first line with something in it, or false; blank lines, comments and
 * rows of empty cells before it are skipped.  *before is where it starts. */
static bool firstrow(textlines *lines, textlines *before, std::string_view *line)
{
    for (*before = *lines; lines->next(line); *before = *lines) {
        *line = trim(*line);
        if (kind(*line) == linekind::row && !emptyrow(*line, delimiter(*line)))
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

/* Names parted by blanks over rows of one field are one name, as
 * "Monthly return" over a column of numbers. */
static bool onename(textlines rows, const layout &l)
{
    textlines before = rows;
    std::string_view line;
    return l.delim == ' ' && l.width > 1 && firstrow(&rows, &before, &line) && delimiter(line) == ' ' &&
           split(line, ' ').size() == 1;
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
static bool commaunsettled(textlines lines, const layout &l)
{
    if (l.delim != ',' || !l.header.empty())
        return false;
    std::string_view line;
    while (lines.next(&line)) {
        line = trim(line);
        if (kind(line) == linekind::row && !intpair(line))
            return false;
    }
    return true;
}

static std::string columnlist(const layout &l)
{
    std::string names;
    for (size_t i = 0; i < l.width; i++) {
        bool named = !l.header.empty() && !l.header[i].empty();
        names += (i ? ", " : "") + (named ? std::string(l.header[i]) : std::to_string(i + 1));
    }
    return shown(names);
}

/* One column as a number from 1 to the width, or a name in the header,
 * into *col. */
static bool pickone(const std::string &want, const layout &l, size_t *col, std::string *why)
{
    std::string columns = std::to_string(l.width) + (l.width == 1 ? " column" : " columns");
    size_t sign = !want.empty() && (want[0] == '+' || want[0] == '-') ? 1 : 0;
    if (want.size() > sign && want.find_first_not_of("0123456789", sign) == std::string::npos) {
        unsigned long long k = 0;
        auto res = std::from_chars(want.data() + sign, want.data() + want.size(), k);
        *why = "no column " + shown(want) + " (the file has " + columns + ")";
        *col = static_cast<size_t>(k - 1);
        return sign == 0 && res.ec == std::errc() && k >= 1 && k <= l.width;
    }
    std::string at;
    for (size_t i = 0; i < l.header.size(); i++)
        if (l.header[i] == want) {
            at += (at.empty() ? "" : ", ") + std::to_string(i + 1);
            *col = i;
        }
    if (at.empty())
        *why = "no column headed '" + shown(want) + "'";
    else if (at.find(',') != std::string::npos)
        *why = "columns " + at + " are all headed '" + shown(want) + "'; choose one by number";
    return !at.empty() && at.find(',') == std::string::npos;
}

/* The first cell of each column that is not a missing value, from the
 * rows: a column is numeric when it is a number. */
static std::vector<bool> numericcolumns(textlines lines, const layout &l)
{
    std::vector<bool> numeric(l.width, false), decided(l.width, false);
    size_t left = l.width;
    std::string_view raw;
    while (left > 0 && lines.next(&raw)) {
        std::string_view line = trim(raw);
        if (kind(line) != linekind::row)
            continue;
        linefields fields(line, l.delim);
        std::string_view f;
        for (size_t i = 0; fields.next(&f) && i < l.width; i++) {
            double v;
            if (decided[i] || missingcell(f))
                continue;
            fieldkind k = number(f, l.delim == ';', &v);
            numeric[i] = k == fieldkind::value || k == fieldkind::range;
            decided[i] = true;
            left--;
        }
    }
    return numeric;
}

/* The columns asked for (--column's list, --all-columns, or the only
 * one) into l->cols, each once. */
static bool pickcolumns(const seriesinput &in, textlines rows, layout *l, std::string *why)
{
    std::string columns = std::to_string(l->width) + (l->width == 1 ? " column" : " columns");
    l->cols.clear();
    if (in.all) {
        std::vector<bool> numeric = numericcolumns(rows, *l);
        for (size_t i = 0; i < l->width; i++)
            if (numeric[i] && !(!l->header.empty() && l->header[i].empty()))
                l->cols.push_back(i);
        *why = "no column of numbers among the " + columns + " (" + columnlist(*l) + ")";
        return !l->cols.empty();
    }
    if (in.column.empty()) {
        l->cols.push_back(0);
        *why = columns + " (" + columnlist(*l) + "); choose one with " + in.option +
               (in.lists ? ", several as a list (-c 2,3), or every one with --all-columns" : "");
        return l->width == 1;
    }
    std::vector<std::string> wanted;
    bool whole = std::find(l->header.begin(), l->header.end(), in.column) != l->header.end();
    for (size_t from = 0, comma; !whole; from = comma + 1) {
        comma = in.column.find(',', from);
        wanted.push_back(in.column.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
        if (comma == std::string::npos)
            break;
    }
    if (whole)
        wanted.push_back(in.column);
    for (const std::string &want : wanted) {
        size_t col = 0;
        if (!pickone(want, *l, &col, why))
            return false;
        if (std::find(l->cols.begin(), l->cols.end(), col) != l->cols.end()) {
            *why = "column " + std::to_string(col + 1) + " is asked for twice in " + in.option + " " + shown(in.column);
            return false;
        }
        l->cols.push_back(col);
    }
    return true;
}

/* A column's name: its header's, else its number in a file of several. */
static std::string columnname(const layout &l, size_t col)
{
    if (!l.header.empty() && !l.header[col].empty())
        return std::string(l.header[col]);
    return l.width > 1 ? std::to_string(col + 1) : "";
}

/* What a column's reading has seen: a value yet, and the first missing
 * value after one (line and text), which a later value makes a gap. */
struct columnseen {
    bool value = false;
    std::uint64_t gapno = 0;
    std::string gap;
};

/* The hint of a refused missing value before a column's first value. */
static const char *const TRIMHINT = "; --trim-missing drops those before the first value and after the last";

/* A row's cell of one column into *values, or false with the message. */
static bool readcell(std::string_view line, std::uint64_t no, std::string_view cell, const layout &l,
                     const std::string &name, std::vector<double> *values, columnseen *seen, std::string *error)
{
    if (static_cast<std::int64_t>(values->size()) == MAXVALUES)
        return fail(error, name, no, "more than " + std::to_string(MAXVALUES) + " values, the most a series can have");
    double v;
    fieldkind k = number(cell, l.delim == ';', &v);
    if (k == fieldkind::value) {
        if (seen->gapno != 0)
            return fail(error, name, seen->gapno,
                        "missing value '" + seen->gap + "' between values (--trim-missing drops only those " +
                            "before the first value and after the last)");
        seen->value = true;
        values->push_back(v);
        return true;
    }
    bool missing = k == fieldkind::missing || missingcell(cell);
    if (missing && l.trim) {
        if (seen->value && seen->gapno == 0) {
            seen->gapno = no;
            seen->gap = cell.empty() ? "" : shown(cell);
        }
        values->push_back(NAN);
        return true;
    }
    std::string hint = missing && !seen->value ? TRIMHINT : "";
    switch (k) {
    case fieldkind::range:
        return fail(error, name, no, "value out of range '" + shown(cell) + "'");
    case fieldkind::missing:
        return fail(error, name, no, "missing value '" + shown(cell) + "'" + hint);
    default:
        return fail(error, name, no,
                    (cell.empty() ? "empty value in '" + shown(line) + "'" : "not a number '" + shown(cell) + "'") +
                        hint);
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
static bool readrows(textlines lines, const layout &l, const std::string &name, seriescolumns *out, std::string *error)
{
    std::uint64_t gapno = 0;
    std::string_view gaptext, raw;
    rowcells r{0, std::vector<std::string_view>(l.cols.size()), true};
    std::vector<columnseen> seen(l.cols.size());
    bool any = false;
    while (lines.next(&raw)) {
        std::string_view line = trim(raw);
        linekind k = kind(line);
        if (k == linekind::comment)
            continue;
        if (k == linekind::row)
            scan(line, l.delim, l.slot, &r);
        if (k != linekind::row || r.empty) {
            if (gapno == 0 && any) {
                gapno = lines.no();
                gaptext = raw;
            }
            continue;
        }
        if (gapno != 0)
            return fail(error, name, gapno, gap(gaptext, l.delim));
        if (r.fields != l.width)
            return fail(error, name, lines.no(),
                        std::to_string(r.fields) + (r.fields == 1 ? " field" : " fields") + " in '" + shown(line) +
                            "', where the first line has " + std::to_string(l.width));
        for (size_t c = 0; c < l.cols.size(); c++)
            if (!readcell(line, lines.no(), r.cells[c], l, name, &out->values[c], &seen[c], error))
                return false;
        any = true;
    }
    return true;
}

/* R's write.table: a header of names one field shorter than the rows,
 * over row names, which take the first column, unnamed. */
static void rownames(textlines rows, layout *l)
{
    std::string_view line;
    while (rows.next(&line)) {
        line = trim(line);
        if (kind(line) != linekind::row)
            continue;
        if (split(line, l->delim).size() == l->header.size() + 1) {
            l->header.insert(l->header.begin(), std::string_view());
            l->width++;
        }
        return;
    }
}

/* The columns of text; `clean` when it is known to hold no NUL byte and no
 * line longer than MAXLINE. */
static bool parse(std::string_view text, const std::string &name, const seriesinput &in, bool clean, seriescolumns *out,
                  std::string *error)
{
    out->names.clear();
    out->values.clear();
    if (const char *wide = wideencoding(text)) {
        *error = name + ": text in " + wide + "; save it as UTF-8 (or ASCII) to read it";
        return false;
    }
    textbounds bounds;
    if (!clean && !bounds.fine(text))
        return fail(error, name, lineof(text, bounds.at()), bounds.what());
    textlines lines(withoutmark(text)), rows = lines;
    std::string_view first;
    layout l{',', 0, {}, {}, {}, in.trim};
    if (!firstrow(&lines, &rows, &first)) { /* no values: one empty series, which the run refuses */
        out->names.emplace_back();
        out->values.emplace_back();
        return true;
    }
    std::uint64_t firstno = lines.no();
    l.delim = delimiter(first);
    std::vector<std::string_view> fields = split(first, l.delim);
    l.width = fields.size();
    if (isheader(fields)) {
        l.header = fields;
        rows = lines;
        if (onename(rows, l)) {
            l.header = {first};
            l.width = 1;
        } else {
            rownames(rows, &l);
        }
    }
    std::string why;
    if (commaunsettled(rows, l))
        return fail(error, name, firstno,
                    "',' may be the delimiter or a decimal comma here; write decimal points, or put ';' "
                    "between fields");
    if (!pickcolumns(in, rows, &l, &why))
        return fail(error, name, firstno, why);
    l.slot.assign(l.width, -1);
    for (size_t c = 0; c < l.cols.size(); c++) {
        l.slot[l.cols[c]] = static_cast<int>(c);
        out->names.push_back(columnname(l, l.cols[c]));
    }
    out->values.resize(l.cols.size());
    size_t expect = std::min({linecount(rows.rest()), rows.rest().size() / 2 + 2, static_cast<size_t>(MAXVALUES)});
    for (std::vector<double> &v : out->values)
        v.reserve(l.cols.size() == 1 ? expect : std::min<size_t>(expect, 1 << 20));
    return readrows(rows, l, name, out, error);
}

std::string sourcename(const std::string &file)
{
    return file == "-" ? STDINNAME : shownname(file);
}

bool parsecolumns(std::string_view text, const seriesinput &in, seriescolumns *out, std::string *error)
{
    return parse(text, sourcename(in.name), in, false, out, error);
}

/* The one column of what was read. */
static bool one(seriescolumns &c, std::vector<double> *values, std::string *label, std::string *error)
{
    if (c.values.size() != 1) {
        *error = "one column at a time here, not " + std::to_string(c.values.size());
        return false;
    }
    *values = std::move(c.values[0]);
    if (label)
        *label = c.names[0];
    return true;
}

bool parseseries(std::string_view text, const seriesinput &in, std::vector<double> *values, std::string *error,
                 std::string *label)
{
    seriescolumns c;
    return parsecolumns(text, in, &c, error) && one(c, values, label, error);
}

bool readseries(const seriesinput &in, std::vector<double> *values, std::string *error, std::string *label)
{
    seriescolumns c;
    return readcolumns(in, &c, error) && one(c, values, label, error);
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
struct openfd {
    int fd;
    ~openfd()
    {
        if (fd > 0)
            close(fd);
    }
};

} // namespace

bool readcolumns(const seriesinput &in, seriescolumns *out, std::string *error)
{
    std::string name = sourcename(in.name);
    openfd f{in.name == "-" ? 0 : open(in.name.c_str(), READING)};
    if (f.fd < 0) {
        *error = "cannot open " + name + ": " + std::strerror(errno);
        return false;
    }
    inputbuffer buf;
    int why = 0;
    if (!buf.read(f.fd, &why)) {
        *error = "cannot read " + name + ": " + std::strerror(why);
        return false;
    }
    return parse(buf.text(), name, in, buf.clean(), out, error);
}
