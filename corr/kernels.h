/* The per-row kernels of the sweep, in one portable set and sets for
 * processors that have faster instructions; each set knows whether the
 * processor runs it, and the best one that runs is chosen once, on the
 * first call that needs it. */
#ifndef VELMORA_KERNELS_H
#define VELMORA_KERNELS_H

#include <cstdint>

struct kernels {
    const char *name;
    /* Whether this processor (and its system) runs the set. */
    bool (*runs)();
    /* Dimension 1 from ranks: word w = 0 ... count - 1 gets bit k (k = 0
     * ... 14) set when rank rev[k - 15w] lies in the window, that is when
     * (rank - lo) mod 2^16 <= width.  Reads rev[-15 (count - 1) - 1] ...
     * rev[15]. */
    void (*rankrow)(const std::uint16_t *rev, int count, unsigned lo, unsigned width, std::uint16_t *out);
    /* One row raised through `dims` dimensions: with a = row, then
     * a &= next[0], a &= next[1], ..., adds the set bits of a after the
     * k-th AND to t[k + 1] (k = 1 ... dims), and those of the row itself
     * to t[1] when count1 (bit 15 of every word is 0).  Words [0, count)
     * of each row are read, and no more of them once the row is empty
     * (each set tells that at its own grain: the whole row, or chunks of
     * it); the row is left as the set leaves it, raised in place or not. */
    void (*raiserow)(std::uint16_t *row, const std::uint16_t *const *next, int dims, int count, bool count1,
                     std::int64_t *t);
    /* The words of a tile's rows that the set raises fastest, for calls
     * whose settings name no width: any width gives the same counts. */
    int tilewords;
};

struct fkcsettings;

/* The set that calls with these settings use: the one they name, else
 * the processor's own choice (the first call decides it). */
const kernels *pickkernels(const fkcsettings *set);

/* Every set this processor can run, the portable one first, for tests and
 * the benchmark: the first *count entries of a constant table. */
const kernels *const *allkernels(int *count);

#endif
