/* Zero-filled allocation for the core's arrays inside R: a failure throws
 * std::bad_alloc, which the entry point turns into an R error, rather than
 * ending the R session as the Ox module does. */
#include "corr/memory.h"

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
     * means failure */
    void *p = std::calloc(count ? static_cast<std::size_t>(count) : 1, size);
    if (!p)
        outofmemory();
    return p;
}
