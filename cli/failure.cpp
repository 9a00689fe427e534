/* The program's last word on an exception that reached main. */
#include "failure.h"

#include <cstdio>
#include <exception>
#include <new>

#include "../io/shown.h"

/* Set before each stage, so that nothing need be made once memory has run
 * out; empty while the options are read. */
static std::string now;

void doing(const std::string &what)
{
    now = what;
}

static const char *stage()
{
    return now.empty() ? "reading the options" : now.c_str();
}

int unexpected()
{
    try {
        throw;
    } catch (const std::bad_alloc &) {
        std::fprintf(stderr, "velmora: out of memory %s\n", stage());
    } catch (const std::exception &e) {
        std::fprintf(stderr, "velmora: %s: %s\n", stage(), shown(e.what(), 200).c_str());
    } catch (...) {
        std::fprintf(stderr, "velmora: %s: an unexpected failure\n", stage());
    }
    return 1;
}
