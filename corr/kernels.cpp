/*
 * The per-row kernels and the one place that chooses among them.
 *
 * Portable: plain loops, the count through the 15-bit table.  Where the
 * processor has them (x86 with GCC or Clang, unless VELMORA_PORTABLE):
 * popcnt counts four words per instruction; AVX2 compares sixteen 16-bit
 * ranks per instruction and counts sixteen words per step by nibble
 * look-ups in byte shuffles.  All sets give the same bits and counts.
 */
#include "kernels.h"

#include "work.h"

#include <atomic>
#include <cstring>

static void rankportable(const std::uint16_t *rev, int count, unsigned lo, unsigned width, std::uint16_t *out)
{
    for (int w = 0; w < count; w++) {
        const std::uint16_t *r = rev - 15 * w;
        unsigned word = 0;
        for (int k = 0; k < 15; k++)
            word |= static_cast<unsigned>(static_cast<std::uint16_t>(r[k] - lo) <= width) << k;
        out[w] = static_cast<std::uint16_t>(word);
    }
}

static std::int64_t raiseportable(std::uint16_t *acc, const std::uint16_t *next, int count, const int *lookup)
{
    std::int64_t t = 0;
    for (int u = 0; u < count; u++) {
        acc[u] &= next[u];
        t += lookup[acc[u]];
    }
    return t;
}

static const kernels portable = {"portable", rankportable, raiseportable};

#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__) && !defined(VELMORA_PORTABLE)
#define VELMORA_X86 1
#include <cpuid.h>
#include <immintrin.h>

/* The processor's features straight from cpuid (the compiler's own
 * feature test would bring an initialiser that runs at load). */
static bool haspopcnt()
{
    unsigned a, b, c, d;
    return __get_cpuid(1, &a, &b, &c, &d) && (c & bit_POPCNT);
}

static bool hasavx2()
{
    unsigned a, b, c, d;
    if (!__get_cpuid(1, &a, &b, &c, &d) || !(c & bit_OSXSAVE) || !(c & bit_AVX) || !(c & bit_POPCNT))
        return false;
    unsigned lo, hi;
    __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
    if ((lo & 6) != 6) /* the system saves the vector registers */
        return false;
    if (__get_cpuid_max(0, nullptr) < 7)
        return false;
    __cpuid_count(7, 0, a, b, c, d);
    return b & bit_AVX2;
}

__attribute__((target("popcnt"))) static std::int64_t raisepopcnt(std::uint16_t *acc, const std::uint16_t *next,
                                                                 int count, const int *)
{
    std::int64_t t = 0;
    int u = 0;
    for (; u + 4 <= count; u += 4) {
        std::uint64_t a, b;
        std::memcpy(&a, acc + u, 8);
        std::memcpy(&b, next + u, 8);
        a &= b;
        std::memcpy(acc + u, &a, 8);
        t += __builtin_popcountll(a);
    }
    for (; u < count; u++) {
        acc[u] &= next[u];
        t += __builtin_popcount(acc[u]);
    }
    return t;
}

/* The out-of-window lanes of ranks 0 ... 7 of word w (low half) and of
 * word w + 1 (high half) at r and r - 15: (rank - lo) mod 2^16 > width,
 * compared signed after both sides are shifted by 2^15. */
__attribute__((target("avx2"))) static inline __m256i outside(const std::uint16_t *r, __m256i bias, __m256i limit)
{
    __m256i v = _mm256_loadu2_m128i(reinterpret_cast<const __m128i *>(r - 15), reinterpret_cast<const __m128i *>(r));
    return _mm256_cmpgt_epi16(_mm256_sub_epi16(v, bias), limit);
}

__attribute__((target("avx2"))) static void rankavx2(const std::uint16_t *rev, int count, unsigned lo,
                                                     unsigned width, std::uint16_t *out)
{
    const __m256i bias = _mm256_set1_epi16(static_cast<short>(lo ^ 0x8000));
    const __m256i limit = _mm256_set1_epi16(static_cast<short>(width ^ 0x8000));
    int w = 0;
    for (; w + 4 <= count; w += 4) {
        const std::uint16_t *r = rev - 15 * w;
        /* bytes in lane order: word w ranks 0-7, 8-15, then word w + 1's */
        __m256i p0 = _mm256_packs_epi16(outside(r, bias, limit), outside(r + 8, bias, limit));
        __m256i p1 = _mm256_packs_epi16(outside(r - 30, bias, limit), outside(r - 22, bias, limit));
        std::uint64_t in = static_cast<std::uint32_t>(_mm256_movemask_epi8(p0)) |
                           static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(p1))) << 32;
        in = ~in & 0x7FFF7FFF7FFF7FFFull;
        std::memcpy(out + w, &in, sizeof in); /* word w in the low bits, as stored little-endian */
    }
    for (; w + 2 <= count; w += 2) {
        const std::uint16_t *r = rev - 15 * w;
        __m256i packed = _mm256_packs_epi16(outside(r, bias, limit), outside(r + 8, bias, limit));
        std::uint32_t in = ~static_cast<std::uint32_t>(_mm256_movemask_epi8(packed)) & 0x7FFF7FFFu;
        std::memcpy(out + w, &in, sizeof in);
    }
    if (w < count)
        rankportable(rev - 15 * w, count - w, lo, width, out + w);
}

__attribute__((target("avx2"))) static inline std::int64_t sumbytes(__m256i bytes)
{
    __m256i s = _mm256_sad_epu8(bytes, _mm256_setzero_si256());
    __m128i h = _mm_add_epi64(_mm256_castsi256_si128(s), _mm256_extracti128_si256(s, 1));
    return _mm_cvtsi128_si32(h) + _mm_extract_epi32(h, 2);
}

__attribute__((target("avx2,popcnt"))) static std::int64_t raiseavx2(std::uint16_t *acc, const std::uint16_t *next,
                                                                    int count, const int *lookup)
{
    const __m256i table = _mm256_setr_epi8(0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4, 0, 1, 1, 2, 1, 2, 2, 3,
                                           1, 2, 2, 3, 2, 3, 3, 4);
    const __m256i low = _mm256_set1_epi8(0x0F);
    std::int64_t t = 0;
    int u = 0;
    while (u + 16 <= count) {
        /* at most 8 per byte and step: 16 steps before a byte could overflow */
        __m256i bytes = _mm256_setzero_si256();
        for (int step = 0; step < 16 && u + 16 <= count; step++, u += 16) {
            __m256i *pa = reinterpret_cast<__m256i *>(acc + u);
            __m256i a = _mm256_and_si256(_mm256_loadu_si256(pa),
                                         _mm256_loadu_si256(reinterpret_cast<const __m256i *>(next + u)));
            _mm256_storeu_si256(pa, a);
            __m256i lo = _mm256_shuffle_epi8(table, _mm256_and_si256(a, low));
            __m256i hi = _mm256_shuffle_epi8(table, _mm256_and_si256(_mm256_srli_epi16(a, 4), low));
            bytes = _mm256_add_epi8(bytes, _mm256_add_epi8(lo, hi));
        }
        t += sumbytes(bytes);
    }
    return t + raisepopcnt(acc + u, next + u, count - u, lookup);
}

static const kernels popcnt = {"popcnt", rankportable, raisepopcnt};
static const kernels avx2 = {"avx2", rankavx2, raiseavx2};
#endif

static const kernels *const sets[] = {
    &portable,
#ifdef VELMORA_X86
    &popcnt,
    &avx2,
#endif
};

/* the processor's choice: a fact of the machine, made once */
static std::atomic<const kernels *> chosen;

static bool runs(const kernels *k)
{
#ifdef VELMORA_X86
    if (k == &avx2)
        return hasavx2();
    if (k == &popcnt)
        return haspopcnt();
#endif
    return k == &portable;
}

const kernels *pickkernels(const workspace *w)
{
    if (const kernels *k = w->set.kern)
        return k;
    const kernels *k = chosen.load(std::memory_order_acquire);
    if (!k) {
        k = &portable;
        for (const kernels *s : sets)
            if (runs(s))
                k = s;
        chosen.store(k, std::memory_order_release);
    }
    return k;
}

const kernels *const *allkernels(int *count)
{
    static const kernels *usable[sizeof sets / sizeof sets[0]];
    int made = 0;
    for (const kernels *s : sets)
        if (runs(s))
            usable[made++] = s;
    *count = made;
    return usable;
}
