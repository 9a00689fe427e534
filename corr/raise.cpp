/*
 * The fused raise-and-count sweep.  Raising row i to dimension m needs row
 * i at m - 1 and row i + 1 at m - 1.  Step r raises row r to dimension 2,
 * then row r - 1 to 3, ..., row r - (maxm - 2) to maxm: each reads a row
 * raised earlier in the same step or in the step before, never one already
 * past the dimension it needs.
 *
 * Counting: through the table of 15-bit counts (portable), or with the
 * popcount instruction four words at a time where the processor has it;
 * bit 15 of a grid word is always 0, so both count the same bits.
 */
#include "raise.h"

#include <cstring>

typedef std::int64_t (*countfn)(const std::uint16_t *row, std::int64_t words, const int *lookup);

static std::int64_t countlookup(const std::uint16_t *row, std::int64_t words, const int *lookup)
{
    std::int64_t t = 0;
    for (std::int64_t u = 0; u < words; u++)
        t += lookup[row[u]];
    return t;
}

#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("popcnt"))) static std::int64_t countpopcnt(const std::uint16_t *row, std::int64_t words,
                                                                  const int *)
{
    std::int64_t t = 0, u = 0;
    for (; u + 4 <= words; u += 4) {
        std::uint64_t v;
        std::memcpy(&v, row + u, 8);
        t += __builtin_popcountll(v);
    }
    for (; u < words; u++)
        t += __builtin_popcount(row[u]);
    return t;
}

static countfn pickcount()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("popcnt") ? countpopcnt : countlookup;
}
#else
static countfn pickcount()
{
    return countlookup;
}
#endif

static const countfn countbody = pickcount();

/* Row i AND row i + 1, in place; the extra last word of row i is cleared. */
static inline void raiserow(std::uint16_t *const *start, int i)
{
    std::uint16_t *row = start[i];
    const std::uint16_t *next = start[i + 1];
    std::int64_t words = start[i + 1] - start[i];
    std::int64_t nextwords = start[i + 2] - start[i + 1];
    for (std::int64_t u = 0; u < nextwords; u++)
        row[u] &= next[u];
    if (words == nextwords + 1)
        row[words - 1] = 0;
}

/* The set pair bits of row i, its last two words through the tail masks. */
static inline std::int64_t countrow(std::uint16_t *const *start, const int *mask, const int *lookup, int i)
{
    const std::uint16_t *row = start[i];
    std::int64_t words = start[i + 1] - start[i];
    const int *tail = mask + 2 * static_cast<std::int64_t>(i);
    std::int64_t t = 0;
    if (words >= 3)
        t = countbody(row, words - 2, lookup);
    if (words >= 2)
        t += lookup[row[words - 2] & tail[1]];
    return t + lookup[row[words - 1] & tail[0]];
}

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
            if (i + m < n)
                raiserow(start, i);
            if (i < N)
                t[m] += countrow(start, mask, lookup, i);
        }
}
