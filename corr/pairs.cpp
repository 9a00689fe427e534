/*
 * Dimension 1.  In sorted order the entries within eps of an entry form
 * one window, whose ends only move forward as the entry does; two pointers
 * find every window in linear time after the sort.  A row of dimension 1
 * is then the set of later points whose rank lies in the window, which
 * the sweep tests sixteen 16-bit ranks at a time.  Each difference is the
 * same double as in the definition: |x[j] - x[i]| = larger - smaller.
 *
 * Infinities, NaNs, a negative or a NaN eps break the windows (a value
 * need not lie within eps of itself); those calls take the plain scans and
 * rows filled from the series, which follow the definition for any input.
 */
#include "pairs.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "profile.h"


namespace {

/* Sums of g and g * g, the squares also exactly in 128 bits. */
struct summer {
    std::int64_t s1 = 0;
    double s2 = 0;
    std::uint64_t lo = 0, hi = 0;
    void add(std::int64_t g)
    {
        std::uint64_t sq = static_cast<std::uint64_t>(g * g);
        s1 += g;
        s2 += static_cast<double>(g * g);
        lo += sq;
        hi += lo < sq;
    }
    void put(dim1sums *out) const { *out = dim1sums{s1, s2, lo, hi}; }
};

} // namespace

static bool allfinite(const double *x, int n)
{
    for (int i = 0; i < n; i++)
        if (!std::isfinite(x[i]))
            return false;
    return true;
}

/* Ranks are compared as 16-bit numbers, 0xFFFF kept for the sentinel:
 * beyond 65,535 points, sorted positions are shifted into buckets. */
static int rankshift(int n)
{
    int shift = 0;
    while (n > 0 && ((n - 1) >> shift) > 0xFFFE)
        shift++;
    return shift;
}

void dim1plan(workspace *w, const double *x, int n, int N, double eps, int blocks, dimension1 *d)
{
    posrec *table = postab_get(w, n);
    for (int i = 0; i < n; i++) {
        table[i].value = x[i];
        table[i].index = i;
    }
    *d = dimension1{w, pickkernels(&w->set), x, n, N, eps, eps >= 0 && allfinite(x, n), rankshift(n)};
    if (d->ranked)
        postab_spare(w, n);
    makepoints(w, n, blocks);
}

/* Measured entries within eps of v at sorted positions [a, b], the window
 * of v: all of them but the unmeasured points (at most 15) that lie in
 * it, found by their values, since the window holds exactly the values
 * within eps of v. */
static std::int64_t measuredin(const dimension1 *d, int a, int b, double v)
{
    std::int64_t count = static_cast<std::int64_t>(b) - a + 1;
    for (int k = d->N > 0 ? d->N : 0; k < d->n; k++)
        count -= v - d->x[k] <= d->eps && d->x[k] - v <= d->eps;
    return count;
}

/* Beyond 65,535 points a row's edge buckets hold a few entries outside
 * its window, whose bits makerow clears; finding them reads the table at
 * random, so the windows note, per point, which tile columns (mod 64) of
 * its row hold any: bit c % 64 of word i for row i's tiles of words [c
 * tw, (c + 1) tw).  Kept in the upper half of the sort's second table,
 * which is free once the sort has ended (the lower half holds each
 * entry's g while the windows are summed). */
static_assert(sizeof(posrec) == 2 * sizeof(std::uint64_t), "the edge notes fill the second table's upper half");

static std::uint64_t *edgenotes(const dimension1 *d)
{
    return reinterpret_cast<std::uint64_t *>(d->w->spare) + d->n;
}

/* The note of row i with window [a, b]: the tile columns of the entries
 * of its edge buckets outside [a, b] that are pairs of the row. */
static std::uint64_t edgenote(const dimension1 *d, int i, int a, int b)
{
    const posrec *table = d->w->table;
    std::int64_t span = 15 * static_cast<std::int64_t>(tilewords(d->w));
    std::uint64_t note = 0;
    auto add = [&](int q) {
        std::int64_t p = static_cast<std::int64_t>(table[q].index) - i - 1;
        if (p >= 0)
            note |= std::uint64_t{1} << (p / span % 64);
    };
    for (int q = a >> d->shift << d->shift; q < a; q++)
        add(q);
    int end = static_cast<int>(std::min<std::int64_t>((static_cast<std::int64_t>(b >> d->shift) + 1) << d->shift, d->n));
    for (int q = b + 1; q < end; q++)
        add(q);
    return note;
}

/* The windows of the sorted entries [r0, r1), their sums into *sum, and
 * each entry's g into g[r] when g is not null. */
static void windowsof(const dimension1 *d, int r0, int r1, summer *sum, std::int64_t *g)
{
    const posrec *table = d->w->table;
    int n = d->n, N = d->N;
    double eps = d->eps;
    int *lo = d->w->lo, *hi = d->w->hi;
    std::uint16_t *rev = d->w->rankmem + d->w->rankpad;
    std::uint64_t *notes = edgenotes(d);
    int a = 0, b = -1;
    std::int64_t inwin = 0; /* measured entries in [a, b] */
    if (r0 > 0) {
        /* where the ends stand for entry r0, as the pointers would have moved */
        double v = table[r0].value;
        a = static_cast<int>(std::partition_point(table, table + r0 + 1,
                                                  [&](const posrec &p) { return !(v - p.value <= eps); }) -
                             table);
        b = static_cast<int>(std::partition_point(table + r0, table + n,
                                                  [&](const posrec &p) { return p.value - v <= eps; }) -
                             table) -
            1;
        inwin = measuredin(d, a, b, v);
    }
    for (int r = r0; r < r1; r++) {
        double v = table[r].value;
        while (b + 1 < n && table[b + 1].value - v <= eps) {
            b++;
            inwin += table[b].index < N;
        }
        while (!(v - table[a].value <= eps)) {
            inwin -= table[a].index < N;
            a++;
        }
        int i = table[r].index;
        lo[i] = a;
        hi[i] = b;
        rev[n - 1 - i] = static_cast<std::uint16_t>(r >> d->shift);
        if (d->shift)
            notes[i] = edgenote(d, i, a, b);
        std::int64_t here = i < N ? inwin : 0;
        sum->add(here);
        if (g)
            g[r] = here;
    }
}

void windows_part(const dimension1 *d, int parts, int part, std::int64_t *g, dim1sums *out)
{
    summer sum;
    int n = d->n;
    windowsof(d, static_cast<int>(static_cast<std::int64_t>(n) * part / parts),
              static_cast<int>(static_cast<std::int64_t>(n) * (part + 1) / parts), &sum, g);
    sum.put(out);
}

void windows_total(const dimension1 *d, const dim1sums *parts, int count, const std::int64_t *g, dim1sums *out)
{
    dim1sums t{0, 0, 0, 0};
    for (int p = 0; p < count; p++) {
        t.s1 += parts[p].s1;
        std::uint64_t lo = t.s2lo + parts[p].s2lo;
        t.s2hi += parts[p].s2hi + (lo < t.s2lo);
        t.s2lo = lo;
    }
    /* the squares summed as doubles in sorted order: the exact sum when
     * no partial sum passes 2^53, else that sum again, in that order */
    if (t.s2hi == 0 && t.s2lo <= (1ull << 53)) {
        t.s2 = static_cast<double>(t.s2lo);
    } else {
        for (int r = 0; r < d->n; r++)
            t.s2 += static_cast<double>(g[r] * g[r]);
    }
    *out = t;
}

/* A difference that fails the test against eps ends a scan, with one
 * exception: with eps = +inf, equal infinities (whose difference is NaN and
 * so not a neighbour) are stepped over, since values beyond them in sorted
 * order may still be within eps.  For any other eps an infinity has no
 * neighbour at all, and the scan may end. */
static inline bool skippable(double a, double b, double eps)
{
    return eps == HUGE_VAL && a == b;
}

/* A measured point counts itself whatever its value and whatever eps:
 * with eps < 0, eps NaN or a NaN value, |x - x| <= eps fails, yet C(1) and
 * K are fractions of pairs of distinct points, so the point must not go
 * missing from the N that the formulas subtract. */
static void neighbours(const dimension1 *d, summer *sum)
{
    const posrec *table = d->w->table;
    int N = d->N;
    double eps = d->eps;
    const posrec *end = table + (d->n > 0 ? d->n : 0);
    for (const posrec *r = table; r < end; r++) {
        bool measured = r->index < N;
        std::int64_t g = measured;
        for (const posrec *s = r + 1; measured && s < end; s++) {
            if (!(s->value - r->value <= eps)) {
                if (skippable(s->value, r->value, eps))
                    continue;
                break;
            }
            g += s->index < N;
        }
        for (const posrec *s = r; measured && s != table;) {
            --s;
            if (!(r->value - s->value <= eps)) {
                if (skippable(s->value, r->value, eps))
                    continue;
                break;
            }
            g += s->index < N;
        }
        sum->add(g);
    }
}

void dim1run(const dimension1 *d, dim1sums *out)
{
    summer sum;
    if (d->ranked)
        postab_radix(d->w, d->n);
    else
        postab_sort(d->w, d->n);
    profile_mark(PROF_SORT);
    if (d->ranked)
        windowsof(d, 0, d->n, &sum, nullptr);
    else
        neighbours(d, &sum);
    profile_mark(PROF_PAIRS);
    sum.put(out);
}

static void fillrow(const double *x, int n, int r, double eps, int u0, int count, std::uint16_t *out)
{
    std::int64_t pairs = static_cast<std::int64_t>(n) - 1 - r;
    double xr = x[r];
    for (int w = 0; w < count; w++) {
        std::int64_t p0 = 15 * static_cast<std::int64_t>(u0 + w);
        int valid = pairs - p0 >= 15 ? 15 : pairs - p0 > 0 ? static_cast<int>(pairs - p0) : 0;
        unsigned word = 0;
        for (int k = 0; k < valid; k++)
            word |= static_cast<unsigned>(std::fabs(x[r + 1 + p0 + k] - xr) <= eps) << (14 - k);
        out[w] = static_cast<std::uint16_t>(word);
    }
}

/* Clears the bits of row r, words [u0, u0 + count), of the sorted entries
 * a ... b: members of an edge bucket that lie outside the exact window. */
static void clearedge(const dimension1 *d, int r, int u0, int count, int a, int b, std::uint16_t *out)
{
    std::int64_t first = 15 * static_cast<std::int64_t>(u0), end = first + 15 * static_cast<std::int64_t>(count);
    for (int q = a; q <= b; q++) {
        std::int64_t p = static_cast<std::int64_t>(d->w->table[q].index) - r - 1;
        if (p >= first && p < end)
            out[p / 15 - u0] &= static_cast<std::uint16_t>(~(1u << (14 - p % 15)));
    }
}

/* The edge notes' bits of words [u0, u0 + count) of a row. */
static std::uint64_t columns(const workspace *w, int u0, int count)
{
    int c0 = u0 / tilewords(w), c1 = (u0 + count - 1) / tilewords(w);
    if (c1 - c0 >= 63)
        return ~std::uint64_t{0};
    std::uint64_t bits = 0;
    for (int c = c0; c <= c1; c++)
        bits |= std::uint64_t{1} << (c % 64);
    return bits;
}

void makerow(const dimension1 *d, int r, int u0, int count, std::uint16_t *out)
{
    if (r >= d->n) {
        std::memset(out, 0, static_cast<std::size_t>(count) * sizeof *out);
        return;
    }
    if (!d->ranked) {
        fillrow(d->x, d->n, r, d->eps, u0, count, out);
        return;
    }
    const workspace *w = d->w;
    int lo = w->lo[r], hi = w->hi[r];
    unsigned blo = static_cast<unsigned>(lo) >> d->shift, bhi = static_cast<unsigned>(hi) >> d->shift;
    /* lane k of word u reads the rank of point r + 15 + 15u - k, stored at
     * n - 16 - r - 15u + k */
    const std::uint16_t *rev = w->rankmem + w->rankpad + (d->n - 16 - r - 15 * static_cast<std::int64_t>(u0));
    d->k->rankrow(rev, count, blo, bhi - blo, out);
    if (d->shift && (edgenotes(d)[r] & columns(w, u0, count))) {
        std::int64_t bucketend = (static_cast<std::int64_t>(bhi) + 1) << d->shift;
        int last = static_cast<int>(std::min<std::int64_t>(bucketend - 1, d->n - 1));
        clearedge(d, r, u0, count, static_cast<int>(blo << d->shift), lo - 1, out);
        clearedge(d, r, u0, count, hi + 1, last, out);
    }
}
