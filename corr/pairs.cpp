/*
 * Dimension 1 for finite values.  In sorted order the entries within eps of
 * an entry form one window, whose ends only move forward as the entry does;
 * two pointers find every window in linear time after the sort.  Few close
 * pairs: each entry's window sets the bits of the pairs it leads, all in
 * its own row.  Many: each row is filled from the series in time order,
 * fifteen comparisons packed per word, in a loop the compiler vectorises.
 * Both give exactly the grid of the definition, and each difference is the
 * same double as in the sorted scan: |x[j] - x[i]| = larger - smaller.
 */
#include "pairs.h"

#include <bit>
#include <cmath>
#include <cstring>

static_assert(std::endian::native == std::endian::little, "pairfill packs bytes little-endian");

/* Advances the window [lo, hi] of sorted entry r. */
static inline void window(const posrec *table, int n, int r, double eps, int *lo, int *hi)
{
    if (*hi < r)
        *hi = r;
    while (*hi + 1 < n && table[*hi + 1].value - table[r].value <= eps)
        ++*hi;
    while (!(table[r].value - table[*lo].value <= eps))
        ++*lo;
}

void paircounts(const posrec *table, int n, int N, double eps, std::int64_t *s1, double *s2, std::int64_t *close)
{
    std::int64_t sum = 0, all = 0;
    double squares = 0;
    int lo = 0, hi = -1;
    std::int64_t inwin = 0; /* measured entries in [lo, hi] */
    for (int r = 0; r < n; r++) {
        int oldlo = lo, oldhi = hi;
        window(table, n, r, eps, &lo, &hi);
        for (int s = oldhi + 1; s <= hi; s++)
            inwin += table[s].index < N;
        for (int s = oldlo; s < lo; s++)
            inwin -= table[s].index < N;
        std::int64_t g = table[r].index < N ? inwin : 0;
        sum += g;
        squares += static_cast<double>(g * g);
        all += hi - lo;
    }
    *s1 = sum;
    *s2 = squares;
    *close = all / 2;
}

void pairbits(const posrec *table, int n, double eps, std::uint16_t *const *start)
{
    int lo = 0, hi = -1;
    for (int r = 0; r < n; r++) {
        window(table, n, r, eps, &lo, &hi);
        int i = table[r].index;
        std::uint16_t *row = start[i];
        for (int s = lo; s <= hi; s++) {
            int j = table[s].index;
            if (j > i) {
                unsigned p = static_cast<unsigned>(j - i - 1);
                row[p / 15] |= static_cast<std::uint16_t>(1u << (14 - p % 15));
            }
        }
    }
}

/* Bytes b0 ... b7, each 0 or 1, to the bits b0 << 7 | ... | b7. */
static inline unsigned pack8(const unsigned char *b)
{
    std::uint64_t v;
    std::memcpy(&v, b, 8);
    return static_cast<unsigned>((v * 0x8040201008040201ull) >> 56);
}

constexpr int CHUNK = 64; /* words per block of comparisons */

#if defined(__x86_64__) && defined(__linux__)
__attribute__((target_clones("avx2", "default")))
#endif
static void compare(const double *y, int count, double xi, double eps, unsigned char *out)
{
    for (int k = 0; k < count; k++)
        out[k] = std::fabs(y[k] - xi) <= eps;
}

void pairfill(const double *x, int n, double eps, std::uint16_t *const *start)
{
    unsigned char cmp[CHUNK * 15 + 16];
    for (int i = 0; i < n; i++) {
        std::uint16_t *row = start[i];
        std::int64_t words = start[i + 1] - start[i];
        std::int64_t pairs = n - 1 - i;
        for (std::int64_t w0 = 0; w0 < words; w0 += CHUNK) {
            int nw = static_cast<int>(words - w0 < CHUNK ? words - w0 : CHUNK);
            std::int64_t p0 = 15 * w0;
            int count = static_cast<int>(pairs - p0 < 15 * nw ? pairs - p0 : 15 * nw);
            compare(x + i + 1 + p0, count, x[i], eps, cmp);
            std::memset(cmp + count, 0, sizeof cmp - count);
            for (int w = 0; w < nw; w++) {
                const unsigned char *b = cmp + 15 * w;
                row[w0 + w] = static_cast<std::uint16_t>(pack8(b) << 7 | pack8(b + 8) >> 1);
            }
        }
    }
    *start[n] = 0;
}
