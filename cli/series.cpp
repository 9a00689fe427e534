/* The series reader.  Numbers are decimal (digits, sign, point, exponent);
 * words, empty cells, NA, NaN, infinities and values beyond the range of a
 * double are refused with the file, the line and the text. */
#include "series.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

static std::string trim(const std::string &s)
{
    size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos)
        return "";
    size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

static std::string unquote(const std::string &s)
{
    std::string t = trim(s);
    if (t.size() >= 2 && (t.front() == '"' || t.front() == '\'') && t.back() == t.front())
        return trim(t.substr(1, t.size() - 2));
    return t;
}

/* 0 when the field is a finite decimal number (stored in *v), 1 when it is
 * not a number, 2 when it is a number out of the range of a double. */
static int number(const std::string &field, double *v)
{
    if (field.empty() || field.find_first_not_of("0123456789+-.eE") != std::string::npos)
        return 1;
    errno = 0;
    char *end;
    double d = std::strtod(field.c_str(), &end);
    if (end == field.c_str() || *end != '\0')
        return 1;
    if (errno == ERANGE && std::isinf(d))
        return 2;
    if (!std::isfinite(d))
        return 2;
    *v = d;
    return 0;
}

static std::vector<std::string> split(const std::string &line, char delim)
{
    std::vector<std::string> fields;
    if (delim == ' ') {
        std::istringstream ss(line);
        std::string f;
        while (ss >> f)
            fields.push_back(unquote(f));
        return fields;
    }
    std::string cur;
    bool quoted = false;
    for (char ch : line) {
        if (ch == '"')
            quoted = !quoted;
        if (ch == delim && !quoted) {
            fields.push_back(unquote(cur));
            cur.clear();
        } else {
            cur += ch;
        }
    }
    fields.push_back(unquote(cur));
    return fields;
}

static char delimiter(const std::string &line)
{
    for (char d : {',', '\t', ';'})
        if (line.find(d) != std::string::npos)
            return d;
    return ' ';
}

static bool fail(std::string *error, const std::string &name, int line, const std::string &what)
{
    *error = name + ":" + std::to_string(line) + ": " + what;
    return false;
}

bool parseseries(const std::string &text, const SeriesInput &in, std::vector<double> *values, std::string *error)
{
    values->clear();
    std::istringstream lines(text);
    std::string raw;
    int lineno = 0;
    bool seenfirst = false;
    char delim = ' ';
    int col = -1; /* 0-based column, once known */
    std::vector<std::string> header;

    while (std::getline(lines, raw)) {
        lineno++;
        std::string line = trim(raw);
        if (line.empty() || line[0] == '#')
            continue;
        if (!seenfirst) {
            seenfirst = true;
            delim = delimiter(line);
            std::vector<std::string> fields = split(line, delim);
            /* a header: no field of the first line reads as a number */
            bool words = true;
            for (const std::string &f : fields) {
                double v;
                words = words && !f.empty() && number(f, &v) == 1;
            }
            if (words)
                header = fields;
            /* choose the column */
            if (!in.column.empty()) {
                char *end;
                long k = std::strtol(in.column.c_str(), &end, 10);
                if (*end == '\0' && k >= 1) {
                    col = static_cast<int>(k - 1);
                } else {
                    for (size_t i = 0; i < header.size(); i++)
                        if (header[i] == in.column)
                            col = static_cast<int>(i);
                    if (col < 0)
                        return fail(error, in.name, lineno, "no column headed '" + in.column + "'");
                }
            } else if (fields.size() == 1) {
                col = 0;
            } else {
                std::string names;
                for (size_t i = 0; i < fields.size(); i++)
                    names += (i ? ", " : "") + (header.empty() ? std::to_string(i + 1) : header[i]);
                return fail(error, in.name, lineno,
                            std::to_string(fields.size()) + " columns (" + names + "); choose one with --column");
            }
            if (!header.empty()) {
                if (col >= static_cast<int>(header.size()))
                    return fail(error, in.name, lineno, "no column " + std::to_string(col + 1));
                continue;
            }
        }
        std::vector<std::string> fields = split(line, delim);
        if (col >= static_cast<int>(fields.size()))
            return fail(error, in.name, lineno, "no column " + std::to_string(col + 1) + " in '" + line + "'");
        const std::string &f = fields[col];
        double v;
        switch (number(f, &v)) {
        case 0:
            values->push_back(v);
            break;
        case 2:
            return fail(error, in.name, lineno, "value out of range '" + f + "'");
        default:
            return fail(error, in.name, lineno, f.empty() ? "empty value in '" + line + "'" : "not a number '" + f + "'");
        }
    }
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
