/*
 * The AVX-512 kernel set (BW, VPOPCNTDQ): thirty-two ranks compared into
 * a mask register, which is two words of pair bits already, and a tile's
 * row raised 256 words at a time, kept in eight registers while they are
 * ANDed with each next row and counted, nothing stored back.  Its tile
 * rows are 512 words: on an AMD EPYC they took 14 % less time than 256
 * from 250,000 points to 10 million, and no more below.
 *
 * Each function carries its own target attribute, as in kernelsx86.cpp
 * and for the same reasons: no header's inline function is built for
 * AVX-512 by this file, and no build needs a flag for it.
 */
#include "kernelsets.h"

#ifdef VELMORA_X86
#include <cpuid.h>
#include <immintrin.h>

#define AVX512 "avx2,popcnt,avx512f,avx512bw,avx512vpopcntdq"

static bool hasavx512()
{
    unsigned b, c; /* and the mask and upper vector registers */
    return leaf7(0xE6, &b, &c) && (b & bit_AVX2) && (b & bit_AVX512F) && (b & bit_AVX512BW) &&
           (c & bit_AVX512VPOPCNTDQ);
}

/* Words w and w + 1 at r from the 32 ranks r[-16] ... r[15], put in
 * place by one lane reorder: word w's ranks r[0 ... 14] to lanes 0 ...
 * 14, word w + 1's r[-15 ... -1] to lanes 16 ... 30; lanes 15 and 31 are
 * cleared after the compare. */
__attribute__((target(AVX512))) static inline std::uint32_t rankpair512(const std::uint16_t *r, __m512i order,
                                                                       __m512i lo, __m512i width)
{
    __m512i v = _mm512_permutexvar_epi16(order, _mm512_loadu_si512(r - 16));
    return _mm512_cmple_epu16_mask(_mm512_sub_epi16(v, lo), width) & 0x7FFF7FFFu;
}

__attribute__((target(AVX512))) static void rankavx512(const std::uint16_t *rev, int count, unsigned lo,
                                                       unsigned width, std::uint16_t *out)
{
    const __m512i order = _mm512_set_epi16(0, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 30, 29, 28, 27,
                                           26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16);
    const __m512i vlo = _mm512_set1_epi16(static_cast<short>(lo));
    const __m512i vwidth = _mm512_set1_epi16(static_cast<short>(width));
    int w = 0;
    for (; w + 4 <= count; w += 4) {
        std::uint64_t in = rankpair512(rev - 15 * w, order, vlo, vwidth) |
                           static_cast<std::uint64_t>(rankpair512(rev - 15 * w - 30, order, vlo, vwidth)) << 32;
        std::memcpy(out + w, &in, sizeof in);
    }
    for (; w + 2 <= count; w += 2) {
        std::uint32_t in = rankpair512(rev - 15 * w, order, vlo, vwidth);
        std::memcpy(out + w, &in, sizeof in);
    }
    if (w < count)
        rankportable(rev - 15 * w, count - w, lo, width, out + w);
}

template <bool Whole>
__attribute__((target(AVX512))) static inline __m512i load512(const std::uint16_t *p, __mmask32 m)
{
    return Whole ? _mm512_loadu_si512(p) : _mm512_maskz_loadu_epi16(m, p);
}

/* Chunks of V vectors of 32 words; a short last chunk through masked
 * loads, which read nothing past count.  Returns the dimensions raised
 * before the chunk was empty. */
template <int V, bool Whole>
__attribute__((target(AVX512))) static inline int chunk512(std::uint16_t *row, const std::uint16_t *const *next,
                                                          int dims, int u, int left, bool count1, __m512i *s)
{
    __mmask32 m[V];
    for (int v = 0; v < V; v++) {
        int in = left - 32 * v;
        m[v] = Whole || in >= 32 ? ~static_cast<__mmask32>(0) : in > 0 ? (static_cast<__mmask32>(1) << in) - 1 : 0;
    }
    __m512i a[V];
    for (int v = 0; v < V; v++)
        a[v] = load512<Whole>(row + u + 32 * v, m[v]);
    if (count1)
        for (int v = 0; v < V; v++)
            s[1] = _mm512_add_epi64(s[1], _mm512_popcnt_epi64(a[v]));
    int k = 0;
    for (; k < dims; k++) {
        const std::uint16_t *p = next[k] + u;
        __m512i b = _mm512_setzero_si512();
        for (int v = 0; v < V; v++) {
            a[v] = _mm512_and_si512(a[v], load512<Whole>(p + 32 * v, m[v]));
            b = _mm512_add_epi64(b, _mm512_popcnt_epi64(a[v]));
        }
        if (!_mm512_test_epi64_mask(b, b))
            break;
        s[k + 2] = _mm512_add_epi64(s[k + 2], b);
    }
    return k;
}

/* A last chunk of `left` < 256 words in as few vectors as hold it: the
 * rows of a short series are all such chunks. */
__attribute__((target(AVX512))) static int tail512(std::uint16_t *row, const std::uint16_t *const *next, int dims,
                                                   int u, int left, bool count1, __m512i *s)
{
    switch ((left + 31) / 32) {
    case 1:
        return chunk512<1, false>(row, next, dims, u, left, count1, s);
    case 2:
        return chunk512<2, false>(row, next, dims, u, left, count1, s);
    case 3:
        return chunk512<3, false>(row, next, dims, u, left, count1, s);
    case 4:
        return chunk512<4, false>(row, next, dims, u, left, count1, s);
    default:
        return chunk512<8, false>(row, next, dims, u, left, count1, s);
    }
}

__attribute__((target(AVX512))) static void raiseavx512(std::uint16_t *row, const std::uint16_t *const *next,
                                                       int dims, int count, bool count1, std::int64_t *t)
{
    constexpr int V = 8; /* 256 words in eight registers */
    /* only the sums that the row can reach are cleared: a short row's
     * whole raise costs about as much as clearing all of them */
    __m512i s[DIMS];
    for (int k = 1; k <= dims + 1; k++)
        s[k] = _mm512_setzero_si512();
    int u = 0, reached = 0;
    for (; u + 32 * V <= count; u += 32 * V) {
        int k = chunk512<V, true>(row, next, dims, u, count - u, count1, s);
        reached = k > reached ? k : reached;
    }
    if (u < count) {
        int k = tail512(row, next, dims, u, count - u, count1, s);
        reached = k > reached ? k : reached;
    }
    for (int k = count1 ? 1 : 2; k <= reached + 1; k++) {
        /* through memory: the shuffles of a reduction in registers cost more */
        std::int64_t lanes[8];
        _mm512_storeu_si512(lanes, s[k]);
        for (std::int64_t l : lanes)
            t[k] += l;
    }
}

const kernels avx512set = {"avx512", hasavx512, rankavx512, raiseavx512, 512};
#endif
