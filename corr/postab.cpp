/* The position table of a workspace, its sorts and its comparator. */
#include "postab.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "memory.h"
#include "work.h"

int comp(const void *a, const void *b)
{
    double x = static_cast<const posrec *>(a)->value;
    double y = static_cast<const posrec *>(b)->value;
    if (x < y)
        return -1;
    if (x > y)
        return 1;
    if (x == y)
        return 0;
    /* at least one NaN: NaNs sort after every number and tie with each other */
    bool xnan = x != x, ynan = y != y;
    return xnan == ynan ? 0 : (xnan ? 1 : -1);
}

posrec *postab_get(workspace *w, int n)
{
    if (!w->table || w->tablen != n) {
        std::free(w->table);
        w->table = nullptr;
        w->table = static_cast<posrec *>(zalloc(n > 0 ? n : 0, sizeof(posrec)));
        w->tablen = n;
    }
    return w->table;
}

posrec *postab_sort(workspace *w, int count)
{
    posrec *table = w->table;
    std::sort(table, table + count, [](const posrec &a, const posrec &b) { return comp(&a, &b) < 0; });
    return count > 0 ? table + count - 1 : nullptr;
}

/* The order of finite doubles (and of the two zeros, -0 first) as the
 * order of unsigned 64-bit keys. */
static inline std::uint64_t sortkey(double v)
{
    std::uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b >> 63 ? ~b : b | 0x8000000000000000ull;
}

void postab_spare(workspace *w, int count)
{
    if (!w->spare || w->sparelen < count) {
        std::free(w->spare);
        w->spare = nullptr;
        w->spare = static_cast<posrec *>(zalloc(static_cast<std::uint64_t>(count > 0 ? count : 0), sizeof(posrec)));
        w->sparelen = count;
    }
}

/* Sorts from[0 ... count - 1] by key, stably, through `to` of as many
 * entries; returns the one of the two that holds the result.  Every
 * digit's histogram in one pass; digits that all keys share are passed
 * over.  Digits of BITS bits: eleven take six passes over the table in
 * place of eight for bytes, with histograms that still sit in the cache;
 * below BYTESBELOW entries clearing and summing those histograms costs
 * more than the two passes that bytes add. */
template <int BITS> static posrec *radixpasses(posrec *from, posrec *to, int count)
{
    static_assert(sizeof(unsigned) >= 4, "counts up to 2^31");
    constexpr int DIGITS = (64 + BITS - 1) / BITS, BUCKETS = 1 << BITS;
    if (count < 2)
        return from;
    unsigned hist[DIGITS][BUCKETS] = {};
    for (int i = 0; i < count; i++) {
        std::uint64_t key = sortkey(from[i].value);
        for (int d = 0; d < DIGITS; d++)
            hist[d][key >> (BITS * d) & (BUCKETS - 1)]++;
    }
    for (int d = 0; d < DIGITS; d++) {
        unsigned *h = hist[d];
        int shift = BITS * d;
        if (h[sortkey(from[0].value) >> shift & (BUCKETS - 1)] == static_cast<unsigned>(count))
            continue;
        unsigned sum = 0;
        for (int b = 0; b < BUCKETS; b++) {
            unsigned c = h[b];
            h[b] = sum;
            sum += c;
        }
        for (int i = 0; i < count; i++)
            to[h[sortkey(from[i].value) >> shift & (BUCKETS - 1)]++] = from[i];
        std::swap(from, to);
    }
    return from;
}

/* Entries below which bytes sort faster than eleven-bit digits. */
constexpr int BYTESBELOW = 1200;

static posrec *radixsorted(posrec *from, posrec *to, int count)
{
    return count < BYTESBELOW ? radixpasses<8>(from, to, count) : radixpasses<11>(from, to, count);
}

void postab_radix(workspace *w, int count)
{
    if (count < 2)
        return;
    postab_spare(w, count);
    posrec *sorted = radixsorted(w->table, w->spare, count);
    if (sorted != w->table)
        std::memcpy(w->table, sorted, static_cast<std::size_t>(count) * sizeof(posrec));
}

/* The split sort: buckets of key ranges, cut at keys of a sample, so that
 * the table's chunks can be counted and scattered into the buckets at
 * once, and the buckets sorted at once.  Entries keep their order within
 * a bucket, so the table ends as postab_radix leaves it. */

static int chunkfirst(int count, int chunks, int c)
{
    return static_cast<int>(static_cast<std::int64_t>(count) * c / chunks);
}

/* The cuts at or below key, without branches: the cuts padded to
 * 2^k - 1 with a key above every finite one. */
static int bucketof(const splitsort *s, std::uint64_t key)
{
    int b = 0;
    for (int step = (s->padded + 1) / 2; step; step /= 2)
        b += s->cuts[b + step - 1] <= key ? step : 0;
    return b;
}

void split_cuts(workspace *w, int count, splitsort *s)
{
    constexpr int PER = 16;
    int samples = PER * s->buckets;
    std::uint64_t *keys = s->sample;
    for (int k = 0; k < samples; k++)
        keys[k] = sortkey(w->table[static_cast<std::int64_t>(count) * k / samples].value);
    std::sort(keys, keys + samples);
    for (int b = 1; b < s->buckets; b++)
        s->cuts[b - 1] = keys[b * PER];
    s->padded = 1;
    while (s->padded < s->buckets - 1)
        s->padded = 2 * s->padded + 1;
    for (int b = s->buckets - 1; b < s->padded; b++)
        s->cuts[b] = UINT64_MAX;
}

void split_count(workspace *w, int count, splitsort *s, int chunk)
{
    unsigned *mine = s->counts + static_cast<std::ptrdiff_t>(chunk) * s->buckets;
    for (int b = 0; b < s->buckets; b++)
        mine[b] = 0;
    for (int i = chunkfirst(count, s->chunks, chunk), end = chunkfirst(count, s->chunks, chunk + 1); i < end; i++) {
        int b = bucketof(s, sortkey(w->table[i].value));
        s->bucket[i] = b;
        mine[b]++;
    }
}

void split_places(int count, splitsort *s)
{
    unsigned total = 0;
    for (int b = 0; b < s->buckets; b++) {
        s->first[b] = static_cast<int>(total);
        for (int c = 0; c < s->chunks; c++) {
            unsigned *at = s->counts + static_cast<std::ptrdiff_t>(c) * s->buckets + b;
            unsigned here = *at;
            *at = total;
            total += here;
        }
    }
    s->first[s->buckets] = count;
}

void split_scatter(workspace *w, int count, splitsort *s, int chunk)
{
    unsigned *place = s->counts + static_cast<std::ptrdiff_t>(chunk) * s->buckets;
    for (int i = chunkfirst(count, s->chunks, chunk), end = chunkfirst(count, s->chunks, chunk + 1); i < end; i++)
        w->spare[place[s->bucket[i]]++] = w->table[i];
}

void split_sort(workspace *w, splitsort *s, int bucket)
{
    int lo = s->first[bucket], size = s->first[bucket + 1] - lo;
    posrec *sorted = radixsorted(w->spare + lo, w->table + lo, size);
    if (sorted != w->table + lo)
        std::memcpy(w->table + lo, sorted, static_cast<std::size_t>(size) * sizeof(posrec));
}
