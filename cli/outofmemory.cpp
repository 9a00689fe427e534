/* The program's answer to memory that cannot be had: an exception that
 * main turns into one line and status 1, in place of the module's exit. */
#include <new>

#include "../corr/memory.h"

void outofmemory()
{
    throw std::bad_alloc();
}
