/* The text of numbers without floating-point to_chars and from_chars (as
 * the WebAssembly toolchain builds them, chosen here by
 * VELMORA_NO_FLOAT_CHARCONV): shortest() writes what to_chars writes, and
 * the reader takes what from_chars takes. */
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "../../io/fields.h"
#include "../../stat/shortest.h"

namespace {

std::string tochars(double d)
{
    // The shortest form of a double takes at most 24 characters, as in -2.2250738585072014e-308,
    // so 40 leave room. to_chars writes no terminating zero, which is why the string is built up
    // to res.ptr.
    char buf[40];
    auto res = std::to_chars(buf, buf + sizeof buf, d);
    return std::string(buf, res.ptr);
}

double frombits(std::uint64_t u)
{
    double d;
    // The bits are copied, not converted, so random integers reach every exponent, subnormals
    // included. NaN and the infinities can come out too, and callers filter them.
    std::memcpy(&d, &u, sizeof d);
    return d;
}

} // namespace

TEST(Fallback, ShortestWritesWhatToCharsWrites)
{
    // 5e-324 is the smallest subnormal and min() the smallest normal double; 9007199254740993 is
    // 2^53 + 1, which no double holds, so the literal becomes 9007199254740992.
    const double special[] = {0.0, -0.0, 1, -1, 10, 100, 1e5, 1e15, 1e16, 1e17, 1e21, 1e22, 1e23, 0.1, 1e-4, 1e-3,
                              1e-5, 123456789012345678.0, 5e-324, std::numeric_limits<double>::max(),
                              std::numeric_limits<double>::min(), 0.5, 2.5e-7, std::ldexp(1.0, -24), 9007199254740993.0};
    for (double d : special)
        EXPECT_EQ(shortest(d), tochars(d)) << d;
    std::mt19937_64 g(27);
    for (int i = 0; i < 50000; i++) {
        double d = frombits(g());
        if (std::isfinite(d)) {
            ASSERT_EQ(shortest(d), tochars(d));
        }
        /* powers of two and short decimals, where ties and the choice of
         * notation are decided */
        double p = std::ldexp(static_cast<double>(g() % 100000), static_cast<int>(g() % 120) - 60);
        // The factor stays below 100000 and the exponent runs from -60 to 59, so p is exact.
        ASSERT_EQ(shortest(p), tochars(p));
        // The divisor runs from 1e-8 to 1e21, so nonzero q lie between about 1e-21 and 1e14.
        double q = static_cast<double>(g() % 1000000) / std::pow(10.0, static_cast<int>(g() % 30) - 8);
        ASSERT_EQ(shortest(q), tochars(q));
    }
    // The random loop skips what is not finite, so these texts are checked apart.
    EXPECT_EQ(shortest(NAN), "nan");
    EXPECT_EQ(shortest(-INFINITY), "-inf");
}

TEST(Fallback, ReaderTakesWhatFromCharsTakes)
{
    struct Case {
        const char *text;
        fieldkind kind;
        double value;
    };
    // Half the smallest subnormal is about 2.47e-324: 2.5e-324 rounds up to 5e-324 and is a value,
    // while 2.4e-324 would round to zero and is out of range. 0e-400 is exactly zero, hence a
    // value despite its exponent.
    const Case cases[] = {
        {"1", fieldkind::value, 1},        {"-1", fieldkind::value, -1},      {"+1", fieldkind::value, 1},
        {"1.", fieldkind::value, 1},       {"-.5", fieldkind::value, -0.5},   {"+.5", fieldkind::value, 0.5},
        {"00012", fieldkind::value, 12},   {"1E5", fieldkind::value, 1e5},    {"1e+5", fieldkind::value, 1e5},
        {"1.5e-3", fieldkind::value, 1.5e-3}, {"-0", fieldkind::value, -0.0}, {"1e-310", fieldkind::value, 1e-310},
        {"2.5e-324", fieldkind::value, 5e-324},
        {"12345678901234567890123", fieldkind::value, 12345678901234567890123.0},
        {"1e400", fieldkind::range, 0},    {"-1e400", fieldkind::range, 0},   {"1e-400", fieldkind::range, 0},
        {"2.4e-324", fieldkind::range, 0}, {"1e0009999999999999", fieldkind::range, 0},
        {"0e-400", fieldkind::value, 0},   {".", fieldkind::word, 0},         {"-", fieldkind::word, 0},
        {"+", fieldkind::word, 0},         {"+.", fieldkind::word, 0},        {"e5", fieldkind::word, 0},
        {"1e", fieldkind::word, 0},        {"1e+", fieldkind::word, 0},       {"0x10", fieldkind::word, 0},
        {"inf", fieldkind::word, 0},       {"-inf", fieldkind::word, 0},      {"nan", fieldkind::word, 0},
        {"infinity", fieldkind::word, 0},  {"1..2", fieldkind::word, 0},      {"1.2.3", fieldkind::word, 0},
        {"1e5.5", fieldkind::word, 0},     {"--1", fieldkind::word, 0},       {"+-1", fieldkind::word, 0},
        {"1 2", fieldkind::word, 0},       {"", fieldkind::word, 0},          {"#N/A", fieldkind::missing, 0},
    };
    for (const Case &c : cases) {
        // No case expects 99, so a reader that reports a value without storing it fails.
        double v = 99;
        EXPECT_EQ(number(c.text, false, &v), c.kind) << c.text;
        if (c.kind == fieldkind::value) {
            EXPECT_EQ(v, c.value) << c.text;
            // -0.0 == 0.0 holds, so only the sign bit tells whether "-0" kept its sign.
            EXPECT_EQ(std::signbit(v), std::signbit(c.value)) << c.text;
        }
    }
    double v = 0;
    // With true as the second argument the comma is the decimal mark.
    EXPECT_EQ(number("2,5", true, &v), fieldkind::value);
    EXPECT_EQ(v, 2.5);
    std::mt19937_64 g(24);
    for (int i = 0; i < 50000; i++) {
        double d = frombits(g());
        if (!std::isfinite(d))
            continue;
        std::string text = tochars(d);
        ASSERT_EQ(number(text, false, &v), fieldkind::value) << text;
        // Shortest text still identifies its double, so reading it back must give exactly d, with
        // no tolerance.
        ASSERT_EQ(v, d) << text;
    }
}
