/* Allocation for the module's arrays: zero-filled, and on failure the one
 * reported error of the module, "Out of memory", then the end of the process. */
#ifndef VELMORA_MEMORY_H
#define VELMORA_MEMORY_H

#include <cstddef>
#include <cstdint>

/* Never returns: the module prints "Out of memory" and ends the process
 * (outofmemory.cpp); an embedding may throw instead. */
[[noreturn]] void outofmemory();

/* count elements of size bytes each, zero-filled; never returns null.
 * count is 64-bit so that a size too large for this platform's address
 * space is caught here rather than wrapping. */
void *zalloc(std::uint64_t count, std::size_t size);

#endif
