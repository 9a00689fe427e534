/* Our erfc at the arguments of stdin, one a line, each printed exactly
 * (%a), for tests/erfc.py to hold against mpmath. */
#include <cstdio>
#include <cstdlib>

#include "../../stat/erfc.h"

int main()
{
    char line[128];
    while (std::fgets(line, sizeof line, stdin))
        std::printf("%a\n", erfcof(std::strtod(line, nullptr)));
    return 0;
}
