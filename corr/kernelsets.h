/* What the files of the kernel sets share: the sets each file defines for
 * the table in kernels.cpp, and the pieces of the portable set that the
 * faster ones finish their rows with.  Private to the kernel files. */
#ifndef VELMORA_KERNELSETS_H
#define VELMORA_KERNELSETS_H

#include <cstdint>
#include <cstring>

#include "counts.h"
#include "kernels.h"

/* Entries of a row's counts: t[1] ... t[MAXDIM], t[0] unused. */
constexpr int DIMS = MAXDIM + 1;

/* Four words of a row as one 64-bit value, word 0 in the low bits. */
inline std::uint64_t load4(const std::uint16_t *p)
{
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

/* The portable set's rankrow, for the last words of a faster one: inline,
 * so that those rows' ends cost no call. */
inline void rankportable(const std::uint16_t *rev, int count, unsigned lo, unsigned width, std::uint16_t *out)
{
    for (int w = 0; w < count; w++) {
        const std::uint16_t *r = rev - 15 * w;
        unsigned word = 0;
        for (int k = 0; k < 15; k++)
            word |= static_cast<unsigned>(static_cast<std::uint16_t>(r[k] - lo) <= width) << k;
        out[w] = static_cast<std::uint16_t>(word);
    }
}

/* The x86 sets, where the processor may have them (x86 with GCC or
 * Clang): popcnt, SSE2 and AVX2 in kernelsx86.cpp, AVX-512 in
 * kernels512.cpp. */
#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#define VELMORA_X86 1

extern const kernels popcntset, avx2set, avx512set;

/* Leaf 7's ebx and ecx, when the system saves the registers in `state`
 * (xgetbv's bits) and the processor has AVX and popcnt. */
bool leaf7(unsigned state, unsigned *b7, unsigned *c7);
#endif

#endif
