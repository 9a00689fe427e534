/* Raising the pair grid through every dimension and counting each one. */
#ifndef VELMORA_RAISE_H
#define VELMORA_RAISE_H

#include <cstdint>

/* For m = 2 ... maxm, the grid raised to dimension m exactly as by embed,
 * and t[m] = the masked count of rows 0 ... N - 1 exactly as by evalc, in
 * one sweep: at step r, row r - (m - 2) is raised and counted for each m,
 * so every row passes through all dimensions while it is in cache. */
void raiseall(std::uint16_t *const *start, const int *mask, const int *lookup, int n, int N, int maxm,
              std::int64_t *t);

#endif
