/* Helpers shared by the test suites: what a call writes on stdout, and
 * comparing doubles bit for bit. */
#ifndef VELMORA_TESTS_CAPTURE_H
#define VELMORA_TESTS_CAPTURE_H

#include <string>

/* Runs f with stdout sent to a file and returns what it wrote. */
template <class F> std::string capture(F f);

std::string capturebegin();
std::string captureend(const std::string &file);

template <class F> std::string capture(F f)
{
    std::string file = capturebegin();
    f();
    return captureend(file);
}

/* True when a and b are the same double, or both NaN. */
bool samedouble(double a, double b);

#endif
