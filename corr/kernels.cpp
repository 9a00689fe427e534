/*
 * The per-row kernels and the one place that chooses among them.
 *
 * A row is raised through every dimension it survives and left as soon
 * as it is empty.  How finely each set tells live words from dead ones is
 * its own measure: leaving a part of a row early costs a mispredicted
 * branch, which pays only where it spares more work than that.  The
 * portable set leaves each four words as they die, the count through a
 * 15-bit table.  Where the processor has them (x86 with GCC or Clang,
 * unless VELMORA_PORTABLE): the popcnt and AVX2 sets raise the whole row in
 * place a dimension at a time, four words per popcnt or sixteen per step
 * of nibble look-ups in byte shuffles (their steps are too short to leave
 * early with profit; AVX2 chunks of 64, 128 or 256 words kept in
 * registers and left once empty, as the AVX-512 set keeps them, were no
 * faster on an AMD EPYC: sixteen registers do not hold a chunk and the
 * counts' temporaries); they compare eight (SSE2) or sixteen 16-bit ranks
 * per instruction.
 * The AVX-512 set (BW, VPOPCNTDQ) compares thirty-two ranks into a mask
 * register, which is two words of pair bits already, and keeps a tile's
 * row of 256 words in eight registers while it is ANDed with each next row
 * and counted, nothing stored back.  All sets give the same bits and
 * counts; the counts of a row are summed in registers and added to the
 * caller's once.
 *
 * The set is the settings' own, else the processor's best, which the
 * environment's VELMORA_KERNELS may name instead (a set the processor
 * runs, in any case, blanks around it ignored; read once, on the first
 * call that chooses).  A name of no set, or of one the processor does not
 * run, leaves the best set, and a note that the front ends show.
 */
#include "kernels.h"

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fkc.h"

namespace {

/* The set bits among bits 0 ... 14 of every v, made by the compiler: a
 * constant of the image, so that no code runs at load. */
struct bitcounts {
    std::uint8_t v[32768];
    constexpr bitcounts() : v()
    {
        for (int i = 1; i < 32768; i++)
            v[i] = static_cast<std::uint8_t>(v[i >> 1] + (i & 1));
    }
};

constexpr bitcounts bits15;

/* Entries of a row's counts: t[1] ... t[MAXDIM], t[0] unused. */
constexpr int DIMS = MAXDIM + 1;

} // namespace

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

static inline std::uint64_t load4(const std::uint16_t *p)
{
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

static inline int tablecount(std::uint64_t a)
{
    return bits15.v[a & 0x7FFF] + bits15.v[a >> 16 & 0x7FFF] + bits15.v[a >> 32 & 0x7FFF] + bits15.v[a >> 48];
}

/* Words [u, count) one at a time, for the portable set's tail. */
static void raisewords(std::uint16_t *row, const std::uint16_t *const *next, int dims, int u, int count,
                       bool count1, std::int64_t *t)
{
    for (; u < count; u++) {
        unsigned a = row[u];
        if (count1)
            t[1] += bits15.v[a];
        for (int k = 0; k < dims && a; k++) {
            a &= next[k][u];
            t[k + 2] += bits15.v[a];
        }
    }
}

/* Four words at a time, counted through the table. */
static void raiseportable(std::uint16_t *row, const std::uint16_t *const *next, int dims, int count,
                          bool count1, std::int64_t *t)
{
    std::int64_t s[DIMS] = {};
    int u = 0;
    for (; u + 4 <= count; u += 4) {
        std::uint64_t a = load4(row + u);
        if (count1)
            s[1] += tablecount(a);
        for (int k = 0; k < dims; k++) {
            a &= load4(next[k] + u);
            if (!a)
                break;
            s[k + 2] += tablecount(a);
        }
    }
    for (int k = count1 ? 1 : 2; k <= dims + 1; k++)
        t[k] += s[k];
    raisewords(row, next, dims, u, count, count1, t);
}

static bool always()
{
    return true;
}

static const kernels portable = {"portable", always, rankportable, raiseportable};

#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__) && !defined(VELMORA_PORTABLE)
#define VELMORA_X86 1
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

/* Leaf 7's ebx and ecx, when the system saves the registers in `state`
 * (xgetbv's bits) and the processor has AVX and popcnt. */
static bool leaf7(unsigned state, unsigned *b7, unsigned *c7)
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

static bool hasavx512()
{
    unsigned b, c; /* and the mask and upper vector registers */
    return leaf7(0xE6, &b, &c) && (b & bit_AVX2) && (b & bit_AVX512F) && (b & bit_AVX512BW) &&
           (c & bit_AVX512VPOPCNTDQ);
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

/* The whole row one dimension at a time, ANDed in place: a step of a few
 * words is too short to leave early, the test costing more than the
 * words it would spare. */
template <std::int64_t (*AndCount)(std::uint16_t *, const std::uint16_t *, int)>
static inline void raisebyrows(std::uint16_t *row, const std::uint16_t *const *next, int dims, int count,
                               bool count1, std::int64_t *t)
{
    if (count1)
        t[1] += AndCount(row, row, count);
    for (int k = 0; k < dims; k++) {
        std::int64_t c = AndCount(row, next[k], count);
        t[k + 2] += c;
        if (!c)
            break;
    }
}

static void raisepopcnt(std::uint16_t *row, const std::uint16_t *const *next, int dims, int count, bool count1,
                        std::int64_t *t)
{
    raisebyrows<andpopcnt>(row, next, dims, count, count1, t);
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

__attribute__((target("avx2"))) static inline std::int64_t sumbytes(__m256i bytes)
{
    __m256i s = _mm256_sad_epu8(bytes, _mm256_setzero_si256());
    __m128i h = _mm_add_epi64(_mm256_castsi256_si128(s), _mm256_extracti128_si256(s, 1));
    return _mm_cvtsi128_si32(h) + _mm_extract_epi32(h, 2);
}

__attribute__((target("avx2,popcnt"))) static std::int64_t andavx2(std::uint16_t *acc, const std::uint16_t *next,
                                                                  int count)
{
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
            bytes = _mm256_add_epi8(bytes, bytebits(a));
        }
        t += sumbytes(bytes);
    }
    return t + andpopcnt(acc + u, next + u, count - u);
}

static void raiseavx2(std::uint16_t *row, const std::uint16_t *const *next, int dims, int count, bool count1,
                      std::int64_t *t)
{
    raisebyrows<andavx2>(row, next, dims, count, count1, t);
}

#define AVX512 "avx2,popcnt,avx512f,avx512bw,avx512vpopcntdq"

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
    constexpr int V = 8; /* 256 words, a default tile's row, in eight registers */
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

static const kernels popcnt = {"popcnt", haspopcnt, ranksse2, raisepopcnt};
static const kernels avx2 = {"avx2", hasavx2, rankavx2, raiseavx2};
static const kernels avx512 = {"avx512", hasavx512, rankavx512, raiseavx512};
#endif

/* From the plainest to the fastest. */
static const kernels *const sets[] = {
    &portable,
#ifdef VELMORA_X86
    &popcnt,
    &avx2,
    &avx512,
#endif
};

/* the processor's choice: a fact of the machine, made once, and what
 * the environment's name came to */
static std::atomic<const kernels *> chosen;
static char note[200];

/* VELMORA_KERNELS's name as a set's: blanks at either end and case do not
 * count; null when it names none. */
static const kernels *named(const char *v)
{
    std::size_t a = 0, b = std::strlen(v);
    while (a < b && std::isspace(static_cast<unsigned char>(v[a])))
        a++;
    while (b > a && std::isspace(static_cast<unsigned char>(v[b - 1])))
        b--;
    for (const kernels *s : sets) {
        std::size_t len = std::strlen(s->name), i = 0;
        while (i < len && a + i < b && std::tolower(static_cast<unsigned char>(v[a + i])) == s->name[i])
            i++;
        if (i == len && a + len == b)
            return s;
    }
    return nullptr;
}

/* The names of the sets, or of those the processor runs, ", " between. */
static void names(char *out, std::size_t size, bool running)
{
    out[0] = '\0';
    for (const kernels *s : sets)
        if (!running || s->runs())
            std::snprintf(out + std::strlen(out), size - std::strlen(out), "%s%s", out[0] ? ", " : "", s->name);
}

/* The processor's best set, or the one VELMORA_KERNELS names. */
static const kernels *decide()
{
    const kernels *k = &portable;
    for (const kernels *s : sets)
        if (s->runs())
            k = s;
    const char *v = std::getenv("VELMORA_KERNELS");
    if (!v)
        return k;
    const kernels *want = named(v);
    if (want && want->runs())
        return want;
    char known[64], runs[64];
    names(known, sizeof known, false);
    names(runs, sizeof runs, true);
    if (want)
        std::snprintf(note, sizeof note, "VELMORA_KERNELS=%s: this processor does not run it (it runs %s); %s is used",
                      want->name, runs, k->name);
    else
        std::snprintf(note, sizeof note, "VELMORA_KERNELS=%.40s names no kernel set (%s); %s is used", v, known,
                      k->name);
    return k;
}

const kernels *pickkernels(const fkcsettings *set)
{
    if (set && set->kern)
        return set->kern;
    static std::atomic<int> deciding{0};
    const kernels *k = chosen.load(std::memory_order_acquire);
    int first = 0;
    if (!k && deciding.compare_exchange_strong(first, 1)) {
        k = decide();
        chosen.store(k, std::memory_order_release);
    }
    while (!k) /* another thread decides */
        k = chosen.load(std::memory_order_acquire);
    return k;
}

fkckernels kernelsinuse()
{
    fkckernels out{pickkernels(nullptr)->name, {}, note};
    names(out.runs, sizeof out.runs, true);
    return out;
}

const kernels *const *allkernels(int *count)
{
    static const kernels *usable[sizeof sets / sizeof sets[0]];
    int made = 0;
    for (const kernels *s : sets)
        if (s->runs())
            usable[made++] = s;
    *count = made;
    return usable;
}
