/* Zero-filled allocation with the module's single failure path. */
#include "memory.h"

#include <cstdio>
#include <cstdlib>

void outofmemory()
{
    std::printf("Out of memory\n");
    std::exit(-1);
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
