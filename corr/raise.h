/* Raising the pair grid through every dimension and counting each one. */
#ifndef VELMORA_RAISE_H
#define VELMORA_RAISE_H

#include <cstdint>

/* Raises row i by one dimension: row i AND row i + 1, in place; when row
 * i has one word more than row i + 1, that last word is cleared. */
inline void raiserow(std::uint16_t *const *start, int i)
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

/* For m = 2 ... maxm, the grid raised to dimension m exactly as by embed,
 * and t[m] = the masked count of rows 0 ... N - 1 exactly as by evalc, in
 * one sweep: at step r, row r - (m - 2) is raised and counted for each m,
 * so every row passes through all dimensions while it is in cache. */
void raiseall(std::uint16_t *const *start, const int *mask, const int *lookup, int n, int N, int maxm,
              std::int64_t *t);

#endif
