/*
 * The serial step priced for the bound.  Sort: each value goes to one of n
 * buckets by a monotone map of its value, the buckets are laid out by
 * their counts, and each bucket (about one value) is sorted by insertion:
 * the exact sorted order in linear time for a series of smooth density.
 * Windows: the ends of a point's window in sorted order only move forward
 * with it, four differences at a time against eps.  Then the ranks in
 * reverse time order, as the rows read them, and S1 through a prefix count
 * of the measured points.
 */
#include "boundserial.h"

#include <algorithm>

#include <immintrin.h>

#define AVX2 __attribute__((target("avx2")))

static void bucketsort(serialstep *s, const double *x, int n)
{
    auto [lo, hi] = std::minmax_element(x, x + n);
    double min = *lo, scale = *hi > min ? n / (*hi - min) : 0;
    s->count.assign(static_cast<std::size_t>(n) + 1, 0);
    for (int i = 0; i < n; i++)
        s->count[std::min(n - 1, static_cast<int>((x[i] - min) * scale)) + 1]++;
    for (int b = 0; b < n; b++)
        s->count[b + 1] += s->count[b];
    s->value.resize(n);
    s->index.resize(n);
    for (int i = 0; i < n; i++) {
        std::uint32_t at = s->count[std::min(n - 1, static_cast<int>((x[i] - min) * scale))]++;
        s->value[at] = x[i];
        s->index[at] = i;
    }
    /* count[b] is now the end of bucket b; sort each by value, then index */
    for (int b = 0, start = 0; b < n; start = static_cast<int>(s->count[b++]))
        for (int k = start + 1; k < static_cast<int>(s->count[b]); k++)
            for (int q = k; q > start && s->value[q] < s->value[q - 1]; q--) {
                std::swap(s->value[q], s->value[q - 1]);
                std::swap(s->index[q], s->index[q - 1]);
            }
}

/* The first position from b on whose value is not within eps above vr. */
AVX2 static int upper(const double *v, int b, int n, double vr, double eps)
{
    const __m256d c = _mm256_set1_pd(vr), e = _mm256_set1_pd(eps);
    for (; b + 4 <= n; b += 4) {
        int in = _mm256_movemask_pd(_mm256_cmp_pd(_mm256_sub_pd(_mm256_loadu_pd(v + b), c), e, _CMP_LE_OQ));
        if (in != 15)
            return b + __builtin_ctz(~in);
    }
    while (b < n && v[b] - vr <= eps)
        b++;
    return b;
}

/* The first position from a on whose value is within eps below vr (at most r). */
AVX2 static int lower(const double *v, int a, int n, double vr, double eps)
{
    const __m256d c = _mm256_set1_pd(vr), e = _mm256_set1_pd(eps);
    for (; a + 4 <= n; a += 4) {
        int in = _mm256_movemask_pd(_mm256_cmp_pd(_mm256_sub_pd(c, _mm256_loadu_pd(v + a)), e, _CMP_LE_OQ));
        if (in)
            return a + __builtin_ctz(in);
    }
    while (!(vr - v[a] <= eps))
        a++;
    return a;
}

std::int64_t runserial(serialstep *s, const double *x, int n, int N, double eps)
{
    bucketsort(s, x, n);
    int shift = 0;
    while (((n - 1) >> shift) > 0xFFFE)
        shift++;
    s->prefix.resize(static_cast<std::size_t>(n) + 1);
    s->lo.resize(n);
    s->hi.resize(n);
    s->rank.resize(n);
    s->prefix[0] = 0;
    for (int r = 0; r < n; r++)
        s->prefix[r + 1] = s->prefix[r] + (s->index[r] < N);
    std::int64_t s1 = 0;
    const double *v = s->value.data();
    for (int r = 0, a = 0, b = 0; r < n; r++) {
        b = upper(v, b, n, v[r], eps);
        a = lower(v, a, n, v[r], eps);
        int i = s->index[r];
        s->lo[i] = a;
        s->hi[i] = b - 1;
        s->rank[n - 1 - i] = static_cast<std::uint16_t>(r >> shift);
        s1 += i < N ? s->prefix[b] - s->prefix[a] : 0;
    }
    return s1;
}
