/*
 * The x86 kernel sets short of AVX-512: popcnt (ranks compared in SSE2,
 * which every processor with popcnt has) and AVX2, with the tests of the
 * processor's features that both AVX sets use.
 *
 * Each function carries its own target attribute, and nothing else in
 * the file is built for a wider set than the compiler's default: a
 * `#pragma GCC target` over the whole file would also build the inline
 * functions of the headers included after it (std::memcpy's callers,
 * templates) for that set, and the linker may keep that copy for every
 * file, which would then fault on a processor without it.  The attributes
 * also need no per-file flags, so that CMake, setup.py and R's configure
 * build every file alike.
 *
 * The popcnt set keeps each 32 words of a row as eight 64-bit values, in
 * registers on x86-64, through the dimensions and leaves them once they
 * are empty, nothing stored back; the row's last words, short of 32, are
 * raised in place a dimension at a time.  The AVX2 set raises the whole
 * row in place a dimension at a time, sixteen words per step of nibble
 * look-ups in byte shuffles.  They compare eight (SSE2) or sixteen
 * 16-bit ranks per instruction.
 *
 * A 64-bit popcnt costs enough a word that leaving a 32-word chunk early
 * pays for the branch it mispredicts: against the whole-row raise, the
 * popcnt set's raise takes 0.79 of the time at n = 30,000 on one thread,
 * 0.7 to 0.8 on 15 and 0.84 at 250,000 (M = 16, eps = sd), and 0.64 to
 * 0.82 at M = 5 from 10,000 points up.  Eight quad-words a chunk beat
 * four and six on x86-64, and four on 32-bit x86 (under Wine); twelve
 * did no better, and sixteen, 3 % faster on one thread, was 9 % slower
 * on all.  A chunk's last dimension is not tested for emptiness, which
 * would be a branch as likely one way as the other: with that test the
 * chunks were 10 % slower than the whole row at M = 5 and eps = sd / 2,
 * without it they are faster.
 *
 * AVX2 chunks kept in registers and left once empty, as the AVX-512 set
 * keeps them, were slower on an AMD EPYC (n = 30,000, M = 16, one
 * thread: 32, 64, 128 and 256 words a chunk took 1.6, 1.2, 1.03 and 1.03
 * times the whole-row raise, the row's last words in an overlapping
 * vector, or 1.08 one at a time), most likely because a chunk's last
 * dimension is a branch mispredicted about once a chunk, which costs
 * about what the dead words it spares would at sixteen words a step.  A
 * list of the live 16-word vectors, raised without a branch, was slower
 * still (1.7 to 2.2 times; this machine's counters, which would say why,
 * are out of reach in its virtual machine).  Nor did a row raised whole
 * until a dimension counts at most 4 (or 8) bits, so that at most that
 * many vectors live, and then only those vectors, listed without a
 * branch and kept in registers, pay: 1.07 (1.12) times the whole-row
 * raise, and 1.05 with 4 of a 512-word row's vectors, the switch a
 * second mispredicted branch a row and the listing dearer than the few
 * dimensions it spares.
 *
 * What did pay is a shorter step between dimensions: the AVX2 set keeps
 * each dimension's counts as four 64-bit sums, tests them for zero as
 * they are, and adds them up once a row (0.94 times the raise that
 * reduced them to one number every dimension); and tile rows of 512
 * words rather than 256, half as many rows to leave (0.9 times again;
 * 1024 and 2048 words did no better on one thread and worse on all).
 *
 * Measured later and not kept, against the AVX2 raise as it is (same
 * machine and case): two dimensions a pass, which spares one store and
 * load of the row, 1.00 to 1.01; a full row's 512 words as a constant,
 * so that its loops are unrolled, 1.05 to 1.08; the row's end zeroed to
 * a whole vector in the ring's slack, which drops the row-end loop,
 * 0.99, too little to let a kernel touch words past its count; the last
 * dimension untested, as the popcnt set's chunks have it, no change.  In
 * a loop of their own, on rows of a normal series: Harley-Seal adders in
 * place of the nibble look-ups, 1.1; and the live vectors of 16 to 64
 * rows gathered into one list after their first 4 to 9 dimensions, so
 * that a list rather than each row has a mispredicted end, 1.15 to 1.3,
 * because the rows then live in L2 rather than in a ring in L1 and a
 * listed vector costs about twice a dense one.  The AVX2 raise is within
 * about 1.1 of its own loop's speed for the work it does (23.5 million
 * vector ANDs at n = 30,000, M = 16, eps = sd), and that work is what
 * the row's grain leaves: 12.5 dimensions a word, against 7.8 if every
 * 16-word vector were left once empty (the bound benchmark's figure).
 *
 * Both sets' tile rows are 512 words: for the popcnt set's chunks, 512
 * took 0.93 of the time of 256 at 30,000 points on one thread and the
 * same at 250,000.
 */
#include "kernelsets.h"

#include <utility>

#ifdef VELMORA_X86
#include <cpuid.h>
#include <immintrin.h>

/* The processor's features straight from cpuid (the compiler's own
 * feature test would bring an initialiser that runs at load), and the
 * register state the system saves (xgetbv). */
static bool haspopcnt()
{
    unsigned a, b, c, d;
    return __get_cpuid(1, &a, &b, &c, &d) && (c & bit_POPCNT);
}

static unsigned savedstate()
{
    unsigned lo, hi;
    __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
    return lo;
}

bool leaf7(unsigned state, unsigned *b7, unsigned *c7)
{
    unsigned a, b, c, d;
    if (!__get_cpuid(1, &a, &b, &c, &d) || !(c & bit_OSXSAVE) || !(c & bit_AVX) || !(c & bit_POPCNT))
        return false;
    if ((savedstate() & state) != state || __get_cpuid_max(0, nullptr) < 7)
        return false;
    __cpuid_count(7, 0, a, b, c, d);
    *b7 = b;
    *c7 = c;
    return true;
}

static bool hasavx2()
{
    unsigned b, c;
    return leaf7(0x6, &b, &c) && (b & bit_AVX2); /* SSE and AVX state */
}

/* acc[u] &= next[u] for u < count (next may be acc itself); returns the
 * set bits of the result. */
__attribute__((target("popcnt"))) static std::int64_t andpopcnt(std::uint16_t *acc, const std::uint16_t *next,
                                                               int count)
{
    std::int64_t t = 0;
    int u = 0;
    for (; u + 4 <= count; u += 4) {
        std::uint64_t a = load4(acc + u) & load4(next + u);
        std::memcpy(acc + u, &a, sizeof a);
        t += __builtin_popcountll(a);
    }
    for (; u < count; u++) {
        acc[u] &= next[u];
        t += __builtin_popcount(acc[u]);
    }
    return t;
}

/* Words [u, count) of the row one dimension at a time, ANDed in place:
 * the words after the row's last whole chunk. */
__attribute__((target("popcnt"))) static void raisetail(std::uint16_t *row, const std::uint16_t *const *next,
                                                       int dims, int u, int count, std::int64_t *t)
{
    for (int k = 0; k < dims; k++) {
        std::int64_t c = andpopcnt(row + u, next[k] + u, count - u);
        t[k + 2] += c;
        if (!c)
            break;
    }
}

/* Quad-words (four words each) that a chunk of the popcnt set keeps in
 * registers: 32 words. */
constexpr int QUADS = 8;

/* a[q] &= the q-th four words at p, for every q; the set bits of the
 * results.  Written out by the index pack, so that a stays in registers
 * at every optimisation level. */
template <std::size_t... Q>
__attribute__((target("popcnt"))) static inline std::int64_t andquads(std::uint64_t *a, const std::uint16_t *p,
                                                                     std::index_sequence<Q...>)
{
    return ((a[Q] &= load4(p + 4 * Q), static_cast<std::int64_t>(__builtin_popcountll(a[Q]))) + ...);
}

/* The Q quad-words at u through the dimensions until they are empty,
 * kept in registers and not stored back. */
template <int Q>
__attribute__((target("popcnt"))) static inline void raisechunk(const std::uint16_t *row,
                                                               const std::uint16_t *const *next, int dims, int u,
                                                               std::int64_t *t)
{
    std::uint64_t a[Q];
    for (int q = 0; q < Q; q++)
        a[q] = load4(row + u + 4 * q);
    int k = 0;
    for (; k + 1 < dims; k++) {
        std::int64_t c = andquads(a, next[k] + u, std::make_index_sequence<Q>());
        t[k + 2] += c;
        if (!c)
            return;
    }
    /* the last dimension untested: whether it empties the chunk is a
     * branch of its own, as likely one way as the other */
    if (k < dims)
        t[k + 2] += andquads(a, next[k] + u, std::make_index_sequence<Q>());
}

/* Chunk by chunk, then the last words as a row of their own. */
__attribute__((target("popcnt"))) static void raisepopcnt(std::uint16_t *row, const std::uint16_t *const *next,
                                                         int dims, int count, bool count1, std::int64_t *t)
{
    if (count1)
        t[1] += andpopcnt(row, row, count);
    int u = 0;
    for (; u + 4 * QUADS <= count; u += 4 * QUADS)
        raisechunk<QUADS>(row, next, dims, u, t);
    if (u < count)
        raisetail(row, next, dims, u, count, t);
}

/* Word by word in SSE2, which every processor with popcnt has: ranks 0
 * ... 7 and 8 ... 15 of a word compared in two steps, packed to bytes. */
__attribute__((target("sse2,popcnt"))) static void ranksse2(const std::uint16_t *rev, int count, unsigned lo,
                                                          unsigned width, std::uint16_t *out)
{
    const __m128i bias = _mm_set1_epi16(static_cast<short>(lo ^ 0x8000));
    const __m128i limit = _mm_set1_epi16(static_cast<short>(width ^ 0x8000));
    for (int w = 0; w < count; w++) {
        const std::uint16_t *r = rev - 15 * w;
        __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(r));
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(r + 8));
        __m128i out8 = _mm_packs_epi16(_mm_cmpgt_epi16(_mm_sub_epi16(a, bias), limit),
                                       _mm_cmpgt_epi16(_mm_sub_epi16(b, bias), limit));
        out[w] = static_cast<std::uint16_t>(~_mm_movemask_epi8(out8) & 0x7FFF);
    }
}

/* The in-window lanes of the sixteen ranks at r, as a mask of sixteen
 * 16-bit lanes: (rank - lo) mod 2^16 > width, compared signed after both
 * sides are shifted by 2^15, is outside. */
__attribute__((target("avx2"))) static inline __m256i outside(const std::uint16_t *r, __m256i bias, __m256i limit)
{
    __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(r));
    return _mm256_cmpgt_epi16(_mm256_sub_epi16(v, bias), limit);
}

/* Words w and w + 1 at r: each one load folded into the subtract, the
 * two packed to bytes and their 64-bit lanes put back in order. */
__attribute__((target("avx2"))) static inline std::uint32_t rankpair(const std::uint16_t *r, __m256i bias,
                                                                    __m256i limit)
{
    __m256i packed = _mm256_packs_epi16(outside(r, bias, limit), outside(r - 15, bias, limit));
    packed = _mm256_permute4x64_epi64(packed, 0xD8);
    return ~static_cast<std::uint32_t>(_mm256_movemask_epi8(packed)) & 0x7FFF7FFFu;
}

__attribute__((target("avx2"))) static void rankavx2(const std::uint16_t *rev, int count, unsigned lo,
                                                     unsigned width, std::uint16_t *out)
{
    const __m256i bias = _mm256_set1_epi16(static_cast<short>(lo ^ 0x8000));
    const __m256i limit = _mm256_set1_epi16(static_cast<short>(width ^ 0x8000));
    int w = 0;
    for (; w + 4 <= count; w += 4) {
        const std::uint16_t *r = rev - 15 * w;
        std::uint64_t in = rankpair(r, bias, limit) | static_cast<std::uint64_t>(rankpair(r - 30, bias, limit)) << 32;
        std::memcpy(out + w, &in, sizeof in); /* word w in the low bits, as stored little-endian */
    }
    for (; w + 2 <= count; w += 2) {
        std::uint32_t in = rankpair(rev - 15 * w, bias, limit);
        std::memcpy(out + w, &in, sizeof in);
    }
    if (w < count)
        rankportable(rev - 15 * w, count - w, lo, width, out + w);
}

/* The set bits of every byte of a (at most 8 each). */
__attribute__((target("avx2"))) static inline __m256i bytebits(__m256i a)
{
    const __m256i table = _mm256_setr_epi8(0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4, 0, 1, 1, 2, 1, 2, 2, 3,
                                           1, 2, 2, 3, 2, 3, 3, 4);
    const __m256i low = _mm256_set1_epi8(0x0F);
    __m256i lo = _mm256_shuffle_epi8(table, _mm256_and_si256(a, low));
    __m256i hi = _mm256_shuffle_epi8(table, _mm256_and_si256(_mm256_srli_epi16(a, 4), low));
    return _mm256_add_epi8(lo, hi);
}

/* acc[u] &= next[u] for u < count (next may be acc itself); returns the
 * set bits of the result as four 64-bit sums, left unreduced: the caller
 * tests them for zero and adds them up once for the whole row, which
 * spares each dimension a reduction to one number. */
__attribute__((target("avx2,popcnt"))) static inline __m256i andsums(std::uint16_t *acc, const std::uint16_t *next,
                                                                    int count)
{
    __m256i sum = _mm256_setzero_si256();
    int u = 0;
    while (u + 16 <= count) {
        /* at most 8 per byte and step: 16 steps before a byte could overflow */
        __m256i bytes = _mm256_setzero_si256();
        for (int step = 0; step < 16 && u + 16 <= count; step++, u += 16) {
            __m256i *pa = reinterpret_cast<__m256i *>(acc + u);
            __m256i a = _mm256_and_si256(_mm256_loadu_si256(pa),
                                         _mm256_loadu_si256(reinterpret_cast<const __m256i *>(next + u)));
            _mm256_storeu_si256(pa, a);
            bytes = _mm256_add_epi8(bytes, bytebits(a));
        }
        sum = _mm256_add_epi64(sum, _mm256_sad_epu8(bytes, _mm256_setzero_si256()));
    }
    if (u < count)
        sum = _mm256_add_epi64(sum, _mm256_set_epi64x(0, 0, 0, andpopcnt(acc + u, next + u, count - u)));
    return sum;
}

/* The whole row one dimension at a time, ANDed in place, each
 * dimension's four sums kept apart until the row is empty and added to
 * t only then. */
__attribute__((target("avx2,popcnt"))) static void raiseavx2(std::uint16_t *row, const std::uint16_t *const *next,
                                                            int dims, int count, bool count1, std::int64_t *t)
{
    __m256i s[DIMS]; /* each one set before it is read */
    if (count1)
        s[1] = andsums(row, row, count);
    int k = 0;
    while (k < dims) {
        __m256i c = andsums(row, next[k], count);
        s[k + 2] = c;
        k++;
        if (_mm256_testz_si256(c, c))
            break;
    }
    for (int d = count1 ? 1 : 2; d <= k + 1; d++) {
        std::int64_t lanes[4];
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(lanes), s[d]);
        t[d] += lanes[0] + lanes[1] + lanes[2] + lanes[3];
    }
}

const kernels popcntset = {"popcnt", haspopcnt, ranksse2, raisepopcnt, 512};
/* 512 words a tile's row: half as many rows, each with its last,
 * mispredicted dimension, for the words it raises past their death */
const kernels avx2set = {"avx2", hasavx2, rankavx2, raiseavx2, 512};
#endif
