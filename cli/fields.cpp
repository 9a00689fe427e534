/* Fields of a delimited line, numbers in them, and text fit for a message. */
#include "fields.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

// Strips spaces, tabs and carriage returns from both ends, so a line that ended in CR LF loses its
// CR here. A string of blanks alone gives "", and past that check the second search must find a
// character too.
std::string trim(const std::string &s)
{
    size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos)
        return "";
    size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

// Takes off one pair of matching quotes, double or single, and trims what was inside: "' 1.5 '"
// gives "1.5". A lone quote mark stays, as the size test keeps it from matching itself.
static std::string unquote(const std::string &s)
{
    std::string t = trim(s);
    if (t.size() >= 2 && (t.front() == '"' || t.front() == '\'') && t.back() == t.front())
        return trim(t.substr(1, t.size() - 2));
    return t;
}

char delimiter(const std::string &line)
{
    // All three are gathered over the whole line before one is chosen, so "1,5;2,5" gives ';' and
    // leaves its commas to number().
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

std::vector<std::string> split(const std::string &line, char delim)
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
        // The quote marks stay in the field for unquote() to take off; here they only switch
        // delimiters off and on.
        if (ch == '"')
            quoted = !quoted;
        if (ch == delim && !quoted) {
            fields.push_back(unquote(cur));
            cur.clear();
        } else {
            cur += ch;
        }
    }
    // The last field has no delimiter after it, so n delimiters give n + 1 fields: "1,,3," is "1",
    // "", "3" and "".
    fields.push_back(unquote(cur));
    return fields;
}

int number(const std::string &field, bool decimalcomma, double *v)
{
    std::string f = field;
    size_t comma = f.find(',');
    if (decimalcomma && comma != std::string::npos && f.find(',', comma + 1) == std::string::npos &&
        f.find('.') == std::string::npos)
        f[comma] = '.';
    // strtod alone would also take leading blanks, "inf", "nan" and hexadecimal such as "0x1F";
    // this filter turns them away first.
    if (f.empty() || f.find_first_not_of("0123456789+-.eE") != std::string::npos)
        return 1;
    errno = 0;
    char *end;
    double d = std::strtod(f.c_str(), &end);
    // The whole field must be used up: "1.5e" stops at the 'e' and is no number.
    if (end == f.c_str() || *end != '\0')
        return 1;
    if (!std::isfinite(d))
        return 2;
    *v = d;
    return 0;
}

static bool digit(char c)
{
    return c >= '0' && c <= '9';
}

static std::string lower(std::string s)
{
    for (char &c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

bool numberlike(const std::string &field)
{
    std::string s = field;
    if (!s.empty() && (s[0] == '+' || s[0] == '-'))
        s.erase(0, 1);
    if (s.empty() || s == "." || digit(s[0]) || (s[0] == '.' && digit(s[1])))
        return true;
    std::string w = lower(s);
    return w == "na" || w == "n/a" || w == "nan" || w == "inf" || w == "infinity";
}

/* The length of the UTF-8 sequence of a printable character at s[i], or 0. */
static size_t utf8(const std::string &s, size_t i)
{
    auto at = [&](size_t k) { return k < s.size() ? static_cast<unsigned char>(s[k]) : 0u; };
    unsigned c = at(i), c1 = at(i + 1);
    size_t len = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
    // After some lead bytes the second byte has a narrower range: this keeps out control
    // characters U+0080 to U+009F, overlong forms, surrogates and values above U+10FFFF.
    if (len == 0 || (c == 0xC2 && c1 < 0xA0) || (c == 0xE0 && c1 < 0xA0) || (c == 0xED && c1 >= 0xA0) ||
        (c == 0xF0 && c1 < 0x90) || (c == 0xF4 && c1 >= 0x90))
        return 0;
    for (size_t k = 1; k < len; k++)
        if ((at(i + k) & 0xC0) != 0x80)
            return 0;
    return len;
}

std::string shown(const std::string &text)
{
    const int most = 60;
    std::string out;
    size_t i = 0;
    // Counts characters, not bytes; an escaped byte counts as one, though it prints as four.
    for (int chars = 0; i < text.size() && chars < most; chars++) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        size_t len = c >= 0x80 ? utf8(text, i) : 1;
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out += text[i++];
        } else if (len > 1) {
            out.append(text, i, len);
            i += len;
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
            i++;
        }
    }
    if (i < text.size())
        out += "...";
    return out;
}
