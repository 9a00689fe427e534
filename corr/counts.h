/* The integer counts behind the correlation integrals of one call: what
 * C(1), K and every C(m) are made from, kept exact so that the statistic
 * can be formed without cancellation when they lie close to 1. */
#ifndef VELMORA_COUNTS_H
#define VELMORA_COUNTS_H

#include <cstdint>

/* Dimensions the sweep counts: 1 ... 16, indexed directly. */
constexpr int MAXDIM = 16;

struct fkccounts {
    int N;    /* measured points: n - remove */
    int maxm; /* t[2] ... t[maxm] are filled */
    /* S1: the sum over measured points of g, the measured points within
     * eps of a point, the point itself included */
    std::int64_t s1;
    /* S2: the sum of g * g, as the double that K is formed from (summed
     * in sorted order, each g * g exact), and exactly, as a 128-bit
     * integer s2hi * 2^64 + s2lo */
    double s2;
    std::uint64_t s2lo, s2hi;
    /* t[m]: the unordered pairs i < j < N whose m-histories are within
     * eps in every coordinate; t[1] = (S1 - N) / 2 */
    std::int64_t t[MAXDIM + 1];
};

#endif
