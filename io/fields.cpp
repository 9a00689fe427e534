/* Fields of a delimited line and the numbers in them. */
#include "fields.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

// Cuts a line of text into fields and reads a field as a double or says why it is not one. The
// character given by delimiter() drives linefields::next, which moves its unread view past each
// field it hands out. number() then screens out error values, turns a decimal comma into a point
// and passes the text through decimal() to parsed(), of which one of two versions is built. The
// word tests share one list of error values and ignore ASCII case only.
static bool blank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view trim(std::string_view s)
{
    size_t a = 0, b = s.size();
    while (a < b && blank(s[a]))
        a++;
    while (b > a && blank(s[b - 1]))
        b--;
    return s.substr(a, b - a);
}

// Takes off one pair of matching quotes and the blanks on both sides of it, so `" 1.5 "` gives
// 1.5. A lone quote stays, since a pair needs two characters.
static std::string_view unquote(std::string_view s)
{
    std::string_view t = trim(s);
    if (t.size() >= 2 && (t.front() == '"' || t.front() == '\'') && t.back() == t.front())
        return trim(t.substr(1, t.size() - 2));
    return t;
}

// Preference beats position, so the whole line is scanned: `1,5;2,5` gives ';' although a comma
// comes first. Only '"' opens a quoted stretch, and an unclosed one hides the rest of the line.
char delimiter(std::string_view line)
{
    bool tab = false, semi = false, comma = false, quoted = false;
    for (char ch : line) {
        if (ch == '"')
            quoted = !quoted;
        else if (!quoted) {
            tab = tab || ch == '\t';
            semi = semi || ch == ';';
            comma = comma || ch == ',';
        }
    }
    return tab ? '\t' : semi ? ';' : comma ? ',' : ' ';
}

bool linefields::next(std::string_view *field)
{
    // Runs of blanks count as one separator, so this mode yields no field for leading or trailing
    // blanks; a == b means the line is used up.
    if (delim == ' ') {
        size_t a = 0;
        while (a < unread.size() && blank(unread[a]))
            a++;
        size_t b = a;
        for (bool quoted = false; b < unread.size() && (quoted || !blank(unread[b])); b++)
            quoted = quoted != (unread[b] == '"');
        *field = unquote(unread.substr(a, b - a));
        unread.remove_prefix(b);
        return a < b;
    }
    if (done)
        return false;
    bool quoted = false;
    size_t i = 0;
    for (; i < unread.size() && (quoted || unread[i] != delim); i++)
        quoted = quoted != (unread[i] == '"');
    *field = unquote(unread.substr(0, i));
    // A delimiter at the very end leaves done false with nothing unread, so one more empty field
    // follows: `a,,b,` gives a, "", b, "". An empty line gives one empty field.
    done = i == unread.size();
    unread.remove_prefix(done ? i : i + 1);
    return true;
}

std::vector<std::string_view> split(std::string_view line, char delim)
{
    std::vector<std::string_view> out;
    linefields fields(line, delim);
    std::string_view f;
    while (fields.next(&f))
        out.push_back(f);
    return out;
}

static char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

static bool sameword(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); i++)
        if (lower(a[i]) != lower(b[i]))
            return false;
    return true;
}

/* What spreadsheets write in a cell whose formula has no value. */
static const std::string_view errorvalues[] = {"#N/A", "#VALUE!", "#DIV/0!", "#NUM!", "#REF!", "#NAME?", "#NULL!"};

bool errorcell(std::string_view field)
{
    for (std::string_view e : errorvalues)
        if (sameword(field, e))
            return true;
    return false;
}

bool errorrow(std::string_view line)
{
    // The character after the error value decides: `#N/A,1.5` is a row, `#N/Axyz` is not.
    for (std::string_view e : errorvalues)
        if (line.size() >= e.size() && sameword(line.substr(0, e.size()), e) &&
            (line.size() == e.size() || std::string_view(" \t;,").find(line[e.size()]) != std::string_view::npos))
            return true;
    return false;
}

bool missingcell(std::string_view field)
{
    return field.empty() || sameword(field, "NA") || sameword(field, "NaN") || sameword(field, "N/A") ||
           errorcell(field);
}

static bool digit(char c)
{
    return c >= '0' && c <= '9';
}

#if defined(__cpp_lib_to_chars) && !defined(VELMORA_NO_FLOAT_CHARCONV)
/* f read whole by from_chars: no hexadecimal (it stops at the x), and
 * infinity and NaN are refused below. */
static fieldkind parsed(std::string_view f, double *d)
{
    const char *end = f.data() + f.size();
    auto res = std::from_chars(f.data(), end, *d);
    // from_chars sets ptr past the number even when it is out of range, so `1e999` goes on to the
    // range test while `1e999x` is a word.
    if (res.ptr != end || f.empty())
        return fieldkind::word;
    if (res.ec == std::errc::result_out_of_range)
        return fieldkind::range;
    return res.ec == std::errc() ? fieldkind::value : fieldkind::word;
}
#else
/* Where the library has no floating-point from_chars (the WebAssembly
 * toolchain's libc++; VELMORA_NO_FLOAT_CHARCONV anywhere, for its test):
 * the same decimal form checked here, then strtod. */
static fieldkind parsed(std::string_view f, double *d)
{
    std::size_t i = f.size() > 0 && f[0] == '-' ? 1 : 0, digits = 0, nonzero = 0;
    for (bool point = false; i < f.size() && (digit(f[i]) || (f[i] == '.' && !point)); i++) {
        point = point || f[i] == '.';
        digits += digit(f[i]);
        nonzero += digit(f[i]) && f[i] != '0';
    }
    if (digits == 0)
        return fieldkind::word;
    if (i < f.size() && (f[i] == 'e' || f[i] == 'E')) {
        // j steps over the 'e' and an optional sign; `1.5e+` ends there and is a word.
        std::size_t j = i + 1 + (i + 1 < f.size() && (f[i + 1] == '+' || f[i + 1] == '-'));
        if (j == f.size())
            return fieldkind::word;
        for (i = j; i < f.size() && digit(f[i]);)
            i++;
    }
    if (i != f.size())
        return fieldkind::word;
    // strtod needs a terminating null, which a view into the line does not have.
    std::string text(f);
    *d = std::strtod(text.c_str(), nullptr);
    // A zero result is an underflow only if the mantissa had a nonzero digit: `1e-999` is out of
    // range, `0e5` is plain 0.
    return std::isinf(*d) || (*d == 0 && nonzero) ? fieldkind::range : fieldkind::value;
}
#endif

/* f read whole, decimal digits with an optional sign, point and exponent:
 * no infinity or NaN, and a '+' only before a digit or a point. */
static fieldkind decimal(std::string_view f, double *v)
{
    // from_chars takes no leading '+', so it is dropped here; the test after it keeps `+-5` from
    // being read as -5.
    if (!f.empty() && f[0] == '+') {
        f.remove_prefix(1);
        if (f.empty() || !(digit(f[0]) || f[0] == '.'))
            return fieldkind::word;
    }
    // Read into a local, so that *v changes only when the field is a value.
    double d;
    fieldkind k = parsed(f, &d);
    if (k != fieldkind::value || !std::isfinite(d))
        return k == fieldkind::range ? k : fieldkind::word;
    *v = d;
    return fieldkind::value;
}

fieldkind number(std::string_view field, bool decimalcomma, double *v)
{
    if (!field.empty() && field[0] == '#' && errorcell(field))
        return fieldkind::missing;
    size_t comma = decimalcomma ? field.find(',') : std::string_view::npos;
    // Two commas, or a comma beside a point, leave the field as it is, and the comma then makes it
    // a word: `1,234.5` is not guessed at.
    if (comma == std::string_view::npos || field.find(',', comma + 1) != std::string_view::npos ||
        field.find('.') != std::string_view::npos)
        return decimal(field, v);
    /* the field with its comma made a point: on the stack, or for a very
     * long one in a string of its own */
    char copy[128];
    std::string longer;
    char *at = copy;
    // Exactly 128 characters still fit, because the copy is read by length and needs no
    // terminator.
    if (field.size() > sizeof copy) {
        longer.assign(field);
        at = longer.data();
    }
    field.copy(at, field.size());
    at[comma] = '.';
    return decimal(std::string_view(at, field.size()), v);
}

bool numberlike(std::string_view field)
{
    std::string_view s = field;
    if (!s.empty() && (s[0] == '+' || s[0] == '-'))
        s.remove_prefix(1);
    // A first digit is enough, so `3rd` and `2020-01-01` pass too, as does a sign alone, while
    // `.x` does not.
    if (s.empty() || s == "." || digit(s[0]) || (s[0] == '.' && s.size() > 1 && digit(s[1])))
        return true;
    return sameword(s, "na") || sameword(s, "n/a") || sameword(s, "nan") || sameword(s, "inf") ||
           sameword(s, "infinity") || errorcell(field);
}
