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

typedef void (*fillfn)(const double *x, int n, int i, double eps, std::uint16_t *row, std::int64_t words);

/* Portable: the comparisons of a block of words into bytes, in a loop the
 * compiler vectorises, then fifteen bytes packed per word. */
static void fillbytes(const double *x, int n, int i, double eps, std::uint16_t *row, std::int64_t words)
{
    constexpr int CHUNK = 64; /* words per block of comparisons */
    unsigned char cmp[CHUNK * 15 + 16];
    std::int64_t pairs = n - 1 - i;
    double xi = x[i];
    for (std::int64_t w0 = 0; w0 < words; w0 += CHUNK) {
        int nw = static_cast<int>(words - w0 < CHUNK ? words - w0 : CHUNK);
        std::int64_t p0 = 15 * w0;
        int count = static_cast<int>(pairs - p0 < 15 * nw ? pairs - p0 : 15 * nw);
        const double *y = x + i + 1 + p0;
        for (int k = 0; k < count; k++)
            cmp[k] = std::fabs(y[k] - xi) <= eps;
        std::memset(cmp + count, 0, sizeof cmp - count);
        for (int w = 0; w < nw; w++) {
            const unsigned char *b = cmp + 15 * w;
            row[w0 + w] = static_cast<std::uint16_t>(pack8(b) << 7 | pack8(b + 8) >> 1);
        }
    }
}

#if defined(__x86_64__) && defined(__GNUC__) && !defined(VELMORA_PORTABLE)
#include <immintrin.h>

/* The word of pairs y[0] ... y[count - 1] (count <= 15) against xi: the
 * pair y[k] in bit 14 - k. */
static inline std::uint16_t pairword(const double *y, int count, double xi, double eps)
{
    unsigned char b[16] = {};
    for (int k = 0; k < count; k++)
        b[k] = std::fabs(y[k] - xi) <= eps;
    return static_cast<std::uint16_t>(pack8(b) << 7 | pack8(b + 8) >> 1);
}

/* AVX2: four comparisons per instruction, their signs gathered by
 * movemask.  Bit b of word w is the pair y[14 - b], y = x + i + 1 + 15w:
 * the lanes y[11 ... 14] give bits 3 ... 0, y[7 ... 10] bits 7 ... 4,
 * y[3 ... 6] bits 11 ... 8 and y[-1 ... 2] bits 15 ... 12, each group
 * reversed through a table; bit 15 (y[-1], no pair) is dropped.  Words
 * whose fifteen pairs all exist take this path, the last word the
 * portable one. */
static const unsigned char rev4[16] = {0, 8, 4, 12, 2, 10, 6, 14, 1, 9, 5, 13, 3, 11, 7, 15};

/* The comparisons of p[0 ... 3], p[3] in bit 0 and p[0] in bit 3. */
__attribute__((target("avx2"))) static inline unsigned bits4(const double *p, __m256d xi, __m256d e)
{
    const __m256d sign = _mm256_set1_pd(-0.0);
    __m256d d = _mm256_andnot_pd(sign, _mm256_sub_pd(_mm256_loadu_pd(p), xi));
    return rev4[_mm256_movemask_pd(_mm256_cmp_pd(d, e, _CMP_LE_OQ))];
}

__attribute__((target("avx2"))) static void fillavx2(const double *x, int n, int i, double eps,
                                                     std::uint16_t *row, std::int64_t words)
{
    std::int64_t pairs = n - 1 - i;
    std::int64_t full = pairs / 15;
    const __m256d xi = _mm256_set1_pd(x[i]);
    const __m256d e = _mm256_set1_pd(eps);
    const double *y = x + i + 1;
    for (std::int64_t w = 0; w < full; w++, y += 15) {
        unsigned word = bits4(y + 11, xi, e) | bits4(y + 7, xi, e) << 4 | bits4(y + 3, xi, e) << 8 |
                        bits4(y - 1, xi, e) << 12;
        row[w] = static_cast<std::uint16_t>(word & 0x7FFF);
    }
    for (std::int64_t w = full; w < words; w++)
        row[w] = pairword(x + i + 1 + 15 * w, static_cast<int>(pairs - 15 * w), x[i], eps);
}

static fillfn pickfill()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") ? fillavx2 : fillbytes;
}
#else
static fillfn pickfill()
{
    return fillbytes;
}
#endif

static const fillfn fillrow = pickfill();

void pairfill(const double *x, int n, double eps, std::uint16_t *const *start)
{
    for (int i = 0; i < n; i++)
        fillrow(x, n, i, eps, start[i], start[i + 1] - start[i]);
    *start[n] = 0;
}
