/* The shortest round-trip decimal of a double, as std::to_chars writes it:
 * the fewest significant digits that read back to the same double, in
 * fixed or scientific notation, whichever is shorter (fixed on a tie).
 * Where the library has no floating-point to_chars (the WebAssembly
 * toolchain's libc++), the digits come from printf's correctly rounded %e
 * at ever more digits, laid out by the same rule (VELMORA_NO_FLOAT_CHARCONV
 * chooses it anywhere, for its test). */
#include "shortest.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(__cpp_lib_to_chars) && !defined(VELMORA_NO_FLOAT_CHARCONV)
#define VELMORA_TO_CHARS 1
#endif

#if !defined(VELMORA_TO_CHARS)
/* d laid out from its significant digits and the decimal exponent of the
 * first one; a whole number in fixed notation shows its exact digits, as
 * to_chars does. */
static const char ZEROS[] = "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
                            "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
                            "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
                            "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000";

static std::string layout(double d, const std::string &digits, int exp)
{
    std::size_t p = digits.size();
    char sci[40], fixed[400];
    std::snprintf(sci, sizeof sci, "%c%s%s%c%c%02d", digits[0], p > 1 ? "." : "", digits.c_str() + 1, 'e',
                  exp < 0 ? '-' : '+', exp < 0 ? -exp : exp);
    if (exp >= static_cast<int>(p) - 1)
        std::snprintf(fixed, sizeof fixed, "%.0f", std::fabs(d));
    else if (exp >= 0)
        std::snprintf(fixed, sizeof fixed, "%.*s.%s", exp + 1, digits.c_str(), digits.c_str() + exp + 1);
    else
        std::snprintf(fixed, sizeof fixed, "0.%.*s%s", -exp - 1, ZEROS, digits.c_str());
    bool usefixed = std::strlen(fixed) <= std::strlen(sci);
    return std::string(std::signbit(d) ? "-" : "") + (usefixed ? fixed : sci);
}

/* The digits one unit in their last place away (up or down), the
 * exponent moved when a carry adds a digit or a borrow loses one; false
 * when that leaves no digits. */
static bool neighbour(std::string *digits, int *exp, int way)
{
    std::string s = *digits;
    int i = static_cast<int>(s.size()) - 1;
    char stop = way > 0 ? '9' : '0', wrap = way > 0 ? '0' : '9';
    for (; i >= 0 && s[static_cast<std::size_t>(i)] == stop; i--)
        s[static_cast<std::size_t>(i)] = wrap;
    if (i < 0 && way < 0)
        return false;
    if (i < 0) {
        s.insert(s.begin(), '1');
        s.pop_back();
        ++*exp;
    } else {
        s[static_cast<std::size_t>(i)] = static_cast<char>(s[static_cast<std::size_t>(i)] + way);
    }
    if (s[0] == '0') {
        if (s.size() == 1)
            return false;
        s.erase(0, 1);
        s.push_back('9');
        --*exp;
    }
    *digits = s;
    return true;
}

static bool readsback(const std::string &digits, int exp, double d)
{
    std::string text = digits.substr(0, 1) + "." + digits.substr(1) + "e" + std::to_string(exp);
    return std::fabs(std::strtod(text.c_str(), nullptr)) == std::fabs(d);
}

/* The fewest digits that read back: printf's correctly rounded digits, or,
 * where they fall on a tie that rounds the wrong way, their neighbour. */
static std::string printed(double d)
{
    char buf[40];
    for (int p = 1; p <= 17; p++) {
        std::snprintf(buf, sizeof buf, "%.*e", p - 1, std::fabs(d));
        const char *e = std::strchr(buf, 'e');
        std::string digits;
        for (const char *c = buf; c < e; c++)
            if (*c != '.')
                digits += *c;
        int exp = std::atoi(e + 1);
        if (readsback(digits, exp, d) || p == 17)
            return layout(d, digits, exp);
        for (int way : {1, -1}) {
            std::string near = digits;
            int at = exp;
            if (neighbour(&near, &at, way) && near.size() == digits.size() && readsback(near, at, d))
                return layout(d, near, at);
        }
    }
    return "";
}
#endif

std::string shortest(double d)
{
    if (std::isnan(d))
        return "nan";
    if (std::isinf(d))
        return d > 0 ? "inf" : "-inf";
#if defined(VELMORA_TO_CHARS)
    char buf[40];
    auto res = std::to_chars(buf, buf + sizeof buf, d);
    return std::string(buf, res.ptr);
#else
    return printed(d);
#endif
}
