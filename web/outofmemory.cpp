/* The page's answer to memory that cannot be had: an exception that the
 * page's entry (api.cpp) catches, so that the page lives on, in place of
 * the module's exit. */
#include <new>

#include "../corr/memory.h"

void outofmemory()
{
    throw std::bad_alloc();
}
