/* The shortest round-trip decimal of a double. */
#include "shortest.h"

#include <charconv>
#include <cmath>

std::string shortest(double d)
{
    if (std::isnan(d))
        return "nan";
    if (std::isinf(d))
        return d > 0 ? "inf" : "-inf";
    char buf[40];
    auto res = std::to_chars(buf, buf + sizeof buf, d);
    return std::string(buf, res.ptr);
}
