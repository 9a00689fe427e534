/* The module's one reported failure: memory that cannot be had.  A
 * program that links the routines for itself (the Python and R packages)
 * puts its own outofmemory in place of this file, one that throws. */
#include <cstdio>
#include <cstdlib>

#include "memory.h"

void outofmemory()
{
    std::printf("Out of memory\n");
    std::exit(-1);
}
