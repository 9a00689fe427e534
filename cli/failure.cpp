/* The program's last word on an exception that reached main. */
#include "failure.h"

#include <cstdio>
#include <exception>
#include <new>

#include "fields.h"

/* Set before each stage, so that nothing need be made once memory has run out. */
static std::string now = "reading the options";

void doing(const std::string &what)
{
    now = what;
}

int unexpected()
{
    try {
        throw;
    } catch (const std::bad_alloc &) {
        std::fprintf(stderr, "velmora: out of memory %s\n", now.c_str());
    } catch (const std::exception &e) {
        std::fprintf(stderr, "velmora: %s: %s\n", now.c_str(), shown(e.what(), 200).c_str());
    } catch (...) {
        std::fprintf(stderr, "velmora: %s: an unexpected failure\n", now.c_str());
    }
    return 1;
}
