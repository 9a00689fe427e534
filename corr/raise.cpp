/*
 * The fused raise-and-count sweep.  Raising row i to dimension m needs row
 * i at m - 1 and row i + 1 at m - 1.  Step r raises row r to dimension 2,
 * then row r - 1 to 3, ..., row r - (maxm - 2) to maxm: each reads a row
 * raised earlier in the same step or in the step before, never one already
 * past the dimension it needs.
 *
 * Counting: through the table of 15-bit counts (portable), or, where the
 * processor has the popcount instruction, in the same pass as the AND,
 * four words to a popcount; bit 15 of a grid word is always 0, so both
 * count the same bits.
 */
#include "raise.h"

#include <cstring>

/* The last two words of row i through its tail masks. */
static inline std::int64_t counttail(const std::uint16_t *row, std::int64_t words, const int *tail,
                                     const int *lookup)
{
    std::int64_t t = lookup[row[words - 1] & tail[0]];
    if (words >= 2)
        t += lookup[row[words - 2] & tail[1]];
    return t;
}

/* Counts row i (i < N); raises it first when `raise`. */
typedef std::int64_t (*rowfn)(std::uint16_t *const *start, const int *mask, const int *lookup, int i, bool raise);

static std::int64_t rowlookup(std::uint16_t *const *start, const int *mask, const int *lookup, int i, bool raise)
{
    if (raise)
        raiserow(start, i);
    const std::uint16_t *row = start[i];
    std::int64_t words = start[i + 1] - start[i];
    std::int64_t t = 0;
    for (std::int64_t u = 0; u < words - 2; u++)
        t += lookup[row[u]];
    return t + counttail(row, words, mask + 2 * static_cast<std::int64_t>(i), lookup);
}

#if defined(__x86_64__) && defined(__GNUC__) && !defined(VELMORA_PORTABLE)
/* The words before the last two: ANDed (when raising) and counted in one
 * pass, four words to a popcount. */
__attribute__((target("popcnt"))) static std::int64_t rowpopcnt(std::uint16_t *const *start, const int *mask,
                                                                const int *lookup, int i, bool raise)
{
    std::uint16_t *row = start[i];
    const std::uint16_t *next = start[i + 1];
    std::int64_t words = start[i + 1] - start[i];
    std::int64_t body = words - 2, u = 0, t = 0;
    if (raise) {
        for (; u + 4 <= body; u += 4) {
            std::uint64_t a, b;
            std::memcpy(&a, row + u, 8);
            std::memcpy(&b, next + u, 8);
            a &= b;
            std::memcpy(row + u, &a, 8);
            t += __builtin_popcountll(a);
        }
        for (; u < body; u++) {
            row[u] &= next[u];
            t += __builtin_popcount(row[u]);
        }
        std::int64_t nextwords = start[i + 2] - start[i + 1];
        for (u = body > 0 ? body : 0; u < nextwords; u++)
            row[u] &= next[u];
        if (words == nextwords + 1)
            row[words - 1] = 0;
    } else {
        for (; u + 4 <= body; u += 4) {
            std::uint64_t a;
            std::memcpy(&a, row + u, 8);
            t += __builtin_popcountll(a);
        }
        for (; u < body; u++)
            t += __builtin_popcount(row[u]);
    }
    return t + counttail(row, words, mask + 2 * static_cast<std::int64_t>(i), lookup);
}

static rowfn pickrow()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("popcnt") ? rowpopcnt : rowlookup;
}
#else
static rowfn pickrow()
{
    return rowlookup;
}
#endif

static const rowfn countrow = pickrow();

void raiseall(std::uint16_t *const *start, const int *mask, const int *lookup, int n, int N, int maxm,
              std::int64_t *t)
{
    for (int m = 2; m <= maxm; m++)
        t[m] = 0;
    for (int r = 0; r <= n - 1 + maxm - 2; r++)
        for (int m = 2; m <= maxm; m++) {
            int i = r - (m - 2);
            if (i < 0)
                break;
            if (i >= n)
                continue;
            if (i < N)
                t[m] += countrow(start, mask, lookup, i, i + m < n);
            else if (i + m < n)
                raiserow(start, i);
        }
}
