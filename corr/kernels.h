/* The per-row kernels of the sweep, in one portable set and sets for
 * processors that have faster instructions; the set is chosen once, on the
 * first call that needs it. */
#ifndef VELMORA_KERNELS_H
#define VELMORA_KERNELS_H

#include <cstdint>

struct kernels {
    const char *name;
    /* Dimension 1 from ranks: word w = 0 ... count - 1 gets bit k (k = 0
     * ... 14) set when rank rev[k - 15w] lies in the window, that is when
     * (rank - lo) mod 2^16 <= width.  Reads rev[-15 (count - 1)] ...
     * rev[15]. */
    void (*rankrow)(const std::uint16_t *rev, int count, unsigned lo, unsigned width, std::uint16_t *out);
    /* acc[u] &= next[u] for u < count; returns the set bits of the result
     * (bit 15 of every word is 0).  next may be acc itself, which counts
     * acc and leaves it as it was.  May read and write up to 16 words past
     * count in neither array: it does not. */
    std::int64_t (*raisecount)(std::uint16_t *acc, const std::uint16_t *next, int count, const int *lookup);
};

struct workspace;

/* The set a workspace's calls use: the one its settings name, else the
 * processor's own choice (the first call decides it). */
const kernels *pickkernels(const workspace *w);

/* Every set this processor can run, the portable one first, for tests and
 * the benchmark; *count gets their number. */
const kernels *const *allkernels(int *count);

#endif
