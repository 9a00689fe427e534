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

void postab_radix(workspace *w, int count)
{
    if (count < 2)
        return;
    postab_spare(w, count);
    /* every digit's histogram in one pass; digits that all keys share are
     * passed over.  Eleven-bit digits: six passes over the table in place
     * of eight for bytes, with histograms that still sit in the cache */
    static_assert(sizeof(unsigned) >= 4, "counts up to 2^31");
    constexpr int DIGITS = 6, BITS = 11, BUCKETS = 1 << BITS;
    unsigned hist[DIGITS][BUCKETS] = {};
    for (int i = 0; i < count; i++) {
        std::uint64_t key = sortkey(w->table[i].value);
        for (int d = 0; d < DIGITS; d++)
            hist[d][key >> (BITS * d) & (BUCKETS - 1)]++;
    }
    posrec *from = w->table, *to = w->spare;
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
    if (from != w->table)
        std::memcpy(w->table, from, static_cast<std::size_t>(count) * sizeof(posrec));
}
