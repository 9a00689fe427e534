/* Zero-filled allocation; every failure goes to outofmemory. */
#include "memory.h"

#include <cstdlib>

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
