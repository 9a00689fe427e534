/*
 * The loops that the bound is priced in, written here from scratch so that
 * the bound does not depend on the core's kernels: AND two rows of 16-bit
 * words and count the bits of the result (Harley-Seal carry-save adders
 * with the result kept in registers or stored back, nibble look-ups in
 * byte shuffles, 64-bit popcnt), and compare sixteen 16-bit ranks against
 * a window per vector, two vectors packed into 32 pair bits.  Each runs
 * over two 8 KB rows that stay in L1.
 */
#include "boundloops.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include <immintrin.h>

const char *const loopnames[LOOP_COUNT] = {"AND+count, Harley-Seal, AND kept in registers",
                                           "AND+count, Harley-Seal, AND stored back",
                                           "AND+count, nibble table (pshufb), stored back",
                                           "AND+count, 64-bit popcnt, stored back", "rank compare, 16 lanes of 16 bits"};

constexpr int WORDS = 4096; /* 8 KB of 16-bit words */
constexpr int VECTORS = WORDS / 16;

bool loopsrun()
{
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
}

#define AVX2 __attribute__((target("avx2,popcnt")))

AVX2 static inline __m256i bytecounts(__m256i v)
{
    const __m256i table = _mm256_setr_epi8(0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4, 0, 1, 1, 2, 1, 2, 2, 3,
                                           1, 2, 2, 3, 2, 3, 3, 4);
    const __m256i low = _mm256_set1_epi8(0x0F);
    __m256i lo = _mm256_shuffle_epi8(table, _mm256_and_si256(v, low));
    __m256i hi = _mm256_shuffle_epi8(table, _mm256_and_si256(_mm256_srli_epi16(v, 4), low));
    return _mm256_add_epi8(lo, hi);
}

/* The bits of v as four 64-bit sums. */
AVX2 static inline __m256i popcount(__m256i v)
{
    return _mm256_sad_epu8(bytecounts(v), _mm256_setzero_si256());
}

AVX2 static inline std::int64_t total(__m256i s)
{
    alignas(32) std::int64_t q[4];
    _mm256_store_si256(reinterpret_cast<__m256i *>(q), s);
    return q[0] + q[1] + q[2] + q[3];
}

/* Carry-save adder: h:l = a + b + c, bit by bit. */
AVX2 static inline void csa(__m256i &h, __m256i &l, __m256i a, __m256i b, __m256i c)
{
    __m256i u = _mm256_xor_si256(a, b);
    h = _mm256_or_si256(_mm256_and_si256(a, b), _mm256_and_si256(u, c));
    l = _mm256_xor_si256(u, c);
}

template <bool Store> AVX2 static inline __m256i andvec(std::uint16_t *acc, std::uint16_t *next, int v)
{
    __m256i *pa = reinterpret_cast<__m256i *>(acc) + v;
    __m256i a = _mm256_and_si256(_mm256_load_si256(pa), _mm256_load_si256(reinterpret_cast<const __m256i *>(next) + v));
    if (Store)
        _mm256_store_si256(pa, a);
    return a;
}

/* Harley-Seal over 16 vectors a step; `vectors` a multiple of 16. */
template <bool Store> AVX2 static std::int64_t harleyseal(std::uint16_t *acc, std::uint16_t *next, int vectors)
{
    __m256i ones = _mm256_setzero_si256(), twos = ones, fours = ones, eights = ones, sum = ones;
    __m256i twosa, twosb, foursa, foursb, eightsa, eightsb, sixteens;
    for (int v = 0; v < vectors; v += 16) {
#define in(k) andvec<Store>(acc, next, v + (k))
        csa(twosa, ones, ones, in(0), in(1));
        csa(twosb, ones, ones, in(2), in(3));
        csa(foursa, twos, twos, twosa, twosb);
        csa(twosa, ones, ones, in(4), in(5));
        csa(twosb, ones, ones, in(6), in(7));
        csa(foursb, twos, twos, twosa, twosb);
        csa(eightsa, fours, fours, foursa, foursb);
        csa(twosa, ones, ones, in(8), in(9));
        csa(twosb, ones, ones, in(10), in(11));
        csa(foursa, twos, twos, twosa, twosb);
        csa(twosa, ones, ones, in(12), in(13));
        csa(twosb, ones, ones, in(14), in(15));
        csa(foursb, twos, twos, twosa, twosb);
        csa(eightsb, fours, fours, foursa, foursb);
        csa(sixteens, eights, eights, eightsa, eightsb);
        sum = _mm256_add_epi64(sum, popcount(sixteens));
#undef in
    }
    sum = _mm256_slli_epi64(sum, 4);
    sum = _mm256_add_epi64(sum, _mm256_slli_epi64(popcount(eights), 3));
    sum = _mm256_add_epi64(sum, _mm256_slli_epi64(popcount(fours), 2));
    sum = _mm256_add_epi64(sum, _mm256_slli_epi64(popcount(twos), 1));
    return total(_mm256_add_epi64(sum, popcount(ones)));
}

AVX2 static std::int64_t hsregisters(std::uint16_t *acc, std::uint16_t *next, int vectors)
{
    return harleyseal<false>(acc, next, vectors);
}

AVX2 static std::int64_t hsstored(std::uint16_t *acc, std::uint16_t *next, int vectors)
{
    return harleyseal<true>(acc, next, vectors);
}

/* Byte counts summed for up to 16 vectors (at most 16 * 8 per byte), then widened. */
AVX2 static std::int64_t nibble(std::uint16_t *acc, std::uint16_t *next, int vectors)
{
    __m256i sum = _mm256_setzero_si256();
    for (int v = 0; v < vectors; v += 16) {
        __m256i bytes = _mm256_setzero_si256();
        for (int k = 0; k < 16; k++)
            bytes = _mm256_add_epi8(bytes, bytecounts(andvec<true>(acc, next, v + k)));
        sum = _mm256_add_epi64(sum, _mm256_sad_epu8(bytes, _mm256_setzero_si256()));
    }
    return total(sum);
}

AVX2 static std::int64_t popcnt64(std::uint16_t *acc, std::uint16_t *next, int vectors)
{
    std::int64_t t = 0;
    for (int q = 0; q < vectors * 4; q++) {
        std::uint64_t a, b;
        std::memcpy(&a, acc + 4 * q, 8);
        std::memcpy(&b, next + 4 * q, 8);
        a &= b;
        std::memcpy(acc + 4 * q, &a, 8);
        t += __builtin_popcountll(a);
    }
    return t;
}

/* 16 pair bits per vector of ranks: (rank - lo) mod 2^16 <= width, two
 * vectors packed and their lanes' signs gathered into 32 bits, stored
 * over the second row; `vectors` even. */
AVX2 static std::int64_t rankcompare(std::uint16_t *ranks, std::uint16_t *bits, int vectors)
{
    const __m256i bias = _mm256_set1_epi16(static_cast<short>(0x1234 ^ 0x8000));
    const __m256i limit = _mm256_set1_epi16(static_cast<short>(0x2000 ^ 0x8000));
    const __m256i *r = reinterpret_cast<const __m256i *>(ranks);
    std::uint32_t *out = reinterpret_cast<std::uint32_t *>(bits);
    for (int v = 0; v < vectors; v += 2) {
        __m256i c0 = _mm256_cmpgt_epi16(_mm256_sub_epi16(_mm256_load_si256(r + v), bias), limit);
        __m256i c1 = _mm256_cmpgt_epi16(_mm256_sub_epi16(_mm256_load_si256(r + v + 1), bias), limit);
        out[v / 2] = ~static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_packs_epi16(c0, c1)));
    }
    return out[0];
}

using loopfn = std::int64_t (*)(std::uint16_t *, std::uint16_t *, int);
static const loopfn loops[LOOP_COUNT] = {hsregisters, hsstored, nibble, popcnt64, rankcompare};

/* Two rows of pair words (bit 15 clear, about half the bits set). */
struct rows {
    alignas(64) std::uint16_t a[WORDS], b[WORDS];
    explicit rows(unsigned seed)
    {
        std::uint32_t s = seed * 2654435761u + 1;
        for (int u = 0; u < WORDS; u++) {
            s = s * 1664525u + 1013904223u;
            a[u] = static_cast<std::uint16_t>(s >> 17);
            s = s * 1664525u + 1013904223u;
            b[u] = static_cast<std::uint16_t>(s >> 17) | 0x5555;
        }
    }
};

using clk = std::chrono::steady_clock;

/* Best of five trials of `reps` passes over the rows, seconds per vector. */
static double timeloop(loopfn f, rows *r)
{
    constexpr int reps = 2000, trials = 5;
    volatile std::int64_t sink = 0;
    double best = 1e30;
    for (int t = 0; t < trials; t++) {
        auto a = clk::now();
        std::int64_t s = 0;
        for (int k = 0; k < reps; k++)
            s += f(r->a, r->b, VECTORS);
        double sec = std::chrono::duration<double>(clk::now() - a).count();
        sink = sink + s;
        best = std::min(best, sec / (static_cast<double>(reps) * VECTORS));
    }
    return best;
}

/* Every thread times the loop at once; the median thread's time. */
static double timeloopall(loopfn f, int threads)
{
    std::vector<double> per(threads);
    std::atomic<int> ready{0};
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; t++)
        pool.emplace_back([&, t] {
            rows r(static_cast<unsigned>(t + 2));
            ready.fetch_add(1);
            while (ready.load() < threads)
                std::this_thread::yield();
            per[t] = timeloop(f, &r);
        });
    for (std::thread &th : pool)
        th.join();
    std::sort(per.begin(), per.end());
    return per[per.size() / 2];
}

bool loopscheck()
{
    for (int l = 0; l < LOOP_ANDS; l++) {
        rows r(7);
        std::int64_t want = 0;
        for (int u = 0; u < WORDS; u++)
            want += __builtin_popcount(static_cast<unsigned>(r.a[u] & r.b[u]));
        if (loops[l](r.a, r.b, VECTORS) != want)
            return false;
    }
    return true;
}

void looptimes(int threads, loopspeed *out)
{
    static rows mine(1);
    for (int l = 0; l < LOOP_COUNT; l++) {
        out[l].one = timeloop(loops[l], &mine);
        out[l].all = threads > 1 ? timeloopall(loops[l], threads) : out[l].one;
    }
}
