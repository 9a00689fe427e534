/* Zero-filled allocation for the Python package: a failure throws
 * std::bad_alloc, which reaches Python as MemoryError, where the Ox module
 * prints a line and ends the process. */
#include "../../corr/memory.h"

#include <cstdlib>
#include <new>

void outofmemory()
{
    throw std::bad_alloc();
}

void *zalloc(std::uint64_t count, std::size_t size)
{
    if (count > SIZE_MAX / size)
        outofmemory();
    /* calloc(0) may give null; ask for one element so that null always
     * means failure. */
    void *p = std::calloc(count ? static_cast<std::size_t>(count) : 1, size);
    if (!p)
        outofmemory();
    return p;
}
