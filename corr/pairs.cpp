/*
 * Dimension 1.  In sorted order the entries within eps of an entry form
 * one window, whose ends only move forward as the entry does; two pointers
 * find every window in linear time after the sort.  A row of dimension 1
 * is then the set of later points whose rank lies in the window; the
 * sweep compares the 16-bit ranks one at a time or 8, 16 or 32 to an
 * instruction, as the kernel set has them.  Each difference is the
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

/* The smallest merge for which `slots` tables of 16-bit entries fit in
 * the first half of the sort's second table (makerow's edge ranges). */
static int mergefor(int n, int shift, int slots)
{
    int merge = 0;
    while (static_cast<std::int64_t>(slots) * ((static_cast<std::int64_t>(n - 1) >> shift >> merge) + 1) >
           4 * static_cast<std::int64_t>(n))
        merge++;
    return merge;
}

void dim1plan(workspace *w, const double *x, int n, int N, double eps, int blocks, dimension1 *d)
{
    bool ranked = eps >= 0 && allfinite(x, n);
    makearrays(w, n, blocks, ranked);
    posrec *table = w->table;
    for (int i = 0; i < n; i++) {
        table[i].value = x[i];
        table[i].index = i;
    }
    int shift = rankshift(n);
    *d = dimension1{w, pickkernels(&w->set), x, n, N, eps, ranked, shift,
                    shift ? mergefor(n, shift, fkcthreads(&w->set)) : 0};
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

/* Beyond 65,535 points a row's two edge buckets (those of its window's
 * ends) hold a few entries outside the window, whose bits makerow clears.
 * The second table of the sort is free once the sort has ended: the
 * windows keep each point's sorted position by time index in its last
 * quarter (the first half holds each entry's g while the windows are
 * summed); after them, the third quarter holds each point's link to the
 * point before it of its group (buckets 2^merge apart form a group, so
 * that the threads' tables fit in the first half), -1 for none. */
static_assert(sizeof(posrec) == 4 * sizeof(std::uint32_t), "the positions fill the second table's last quarter");

static std::uint32_t *positions(const dimension1 *d)
{
    return reinterpret_cast<std::uint32_t *>(d->w->spare) + 3 * static_cast<std::ptrdiff_t>(d->n);
}

static std::int32_t *links(const dimension1 *d)
{
    return reinterpret_cast<std::int32_t *>(d->w->spare) + 2 * static_cast<std::ptrdiff_t>(d->n);
}

/* Groups of buckets of a call of n points beyond 65,535. */
static std::int64_t groups(const dimension1 *d)
{
    return (static_cast<std::int64_t>(d->n - 1) >> d->shift >> d->merge) + 1;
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
    std::uint32_t *pos = positions(d);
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
            pos[i] = static_cast<std::uint32_t>(r);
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
    if (d->ranked) {
        windowsof(d, 0, d->n, &sum, nullptr);
        edgelinks(d);
    } else {
        neighbours(d, &sum);
    }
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

/* Points of an edge range: a row's tile from word u0, as many points as
 * the tile's words hold pairs (at most 65,535, so that the low 16 bits of
 * a time index tell the range's points apart). */
static int rangelength(const workspace *w)
{
    return 15 * tilewords(w);
}

static std::int64_t rangefirst(int r, int u0)
{
    return static_cast<std::int64_t>(r) + 1 + 15 * static_cast<std::int64_t>(u0);
}

void edgelinks(const dimension1 *d)
{
    if (!d->ranked || !d->shift)
        return;
    /* the last point of each group so far, in the table's first half */
    std::int32_t *last = reinterpret_cast<std::int32_t *>(d->w->spare), *link = links(d);
    const std::uint32_t *pos = positions(d);
    int shift = d->shift + d->merge;
    for (std::int64_t g = 0; g < groups(d); g++)
        last[g] = -1;
    for (int j = 0; j < d->n; j++) {
        std::int32_t &l = last[pos[j] >> shift];
        link[j] = l;
        l = j;
    }
}

edgetables edgeplan(const dimension1 *d, int slots)
{
    if (!d->ranked || !d->shift || static_cast<std::int64_t>(slots) * groups(d) > 4 * static_cast<std::int64_t>(d->n))
        return edgetables{nullptr, 0, 0};
    return edgetables{reinterpret_cast<std::uint16_t *>(d->w->spare), static_cast<int>(groups(d)), rangelength(d->w)};
}

void edgestart(const edgetables *t, int slot, edgerange *e)
{
    std::uint16_t *table = t->mem + static_cast<std::ptrdiff_t>(slot) * t->entries;
    *e = edgerange{table, t->length, 0, -1};
    std::memset(table, 0, static_cast<std::size_t>(t->entries) * sizeof *table);
}

/* The rank of point j (its bucket), from the ranks the compare reads. */
static unsigned rankof(const dimension1 *d, std::int64_t j)
{
    return d->w->rankmem[d->w->rankpad + (d->n - 1 - j)];
}

/* Point j as the last of its group (points past the series are none). */
static void edgeadd(const dimension1 *d, edgerange *e, std::int64_t j)
{
    if (j < d->n)
        e->table[rankof(d, j) >> d->merge] = static_cast<std::uint16_t>(j);
}

/* The range of row r's tile from word u0: moved on from the row before it
 * by the points that enter it, made anew otherwise.  A point that leaves
 * needs nothing: an entry is only believed of a point in the range. */
static void edgemove(const dimension1 *d, edgerange *e, int r, int u0)
{
    int length = e->length;
    if (e->r >= 0 && e->u0 == u0 && r >= e->r && r - e->r < length) {
        for (; e->r < r; e->r++)
            edgeadd(d, e, rangefirst(e->r, u0) + length);
        return;
    }
    e->r = r;
    e->u0 = u0;
    for (std::int64_t j = rangefirst(r, u0), k = 0; k < length; k++)
        edgeadd(d, e, j + k);
}

/* The bit of point j in row r's words [u0, u0 + count), cleared when j
 * lies there and outside the window [lo, hi]. */
static void clearpoint(const dimension1 *d, int r, int u0, int count, int lo, int hi, std::int64_t j,
                       std::uint16_t *out)
{
    std::int64_t p = j - r - 1 - 15 * static_cast<std::int64_t>(u0);
    if (j >= d->n || p >= 15 * static_cast<std::int64_t>(count))
        return;
    std::uint32_t at = positions(d)[j];
    if (at < static_cast<std::uint32_t>(lo) || at > static_cast<std::uint32_t>(hi))
        out[p / 15] &= static_cast<std::uint16_t>(~(1u << (14 - p % 15)));
}

/* Whether any of the 64 ranks at `at` is b0 or b1 (a loop that compilers
 * make into vector compares). */
static bool anyof(const std::uint16_t *at, std::uint16_t b0, std::uint16_t b1)
{
    std::uint16_t any = 0;
    for (int k = 0; k < 64; k++)
        any |= static_cast<std::uint16_t>(-(at[k] == b0)) | static_cast<std::uint16_t>(-(at[k] == b1));
    return any != 0;
}

/* Every point of buckets b0 and b1 among row r's words [u0, u0 + count),
 * found by their ranks, 64 at a time, cleared when outside [lo, hi]. */
static void clearscan(const dimension1 *d, int r, int u0, int count, int lo, int hi, unsigned b0, unsigned b1,
                      std::uint16_t *out)
{
    std::int64_t first = rangefirst(r, u0);
    std::int64_t end = std::min<std::int64_t>(first + 15 * static_cast<std::int64_t>(count), d->n);
    std::uint16_t r0 = static_cast<std::uint16_t>(b0), r1 = static_cast<std::uint16_t>(b1);
    /* the rank of point j is at rev[n - 1 - j] */
    const std::uint16_t *rev = d->w->rankmem + d->w->rankpad + (d->n - 1);
    for (std::int64_t j0 = first; j0 < end; j0 += 64) {
        int len = static_cast<int>(std::min<std::int64_t>(64, end - j0));
        const std::uint16_t *at = rev - j0 - (len - 1);
        if (len == 64 && !anyof(at, r0, r1))
            continue;
        for (int k = 0; k < len; k++)
            if (at[k] == r0 || at[k] == r1)
                clearpoint(d, r, u0, count, lo, hi, j0 + (len - 1 - k), out);
    }
}

/* The points of group g in row r's tile, from entry v: the last point
 * of the range whose low 16 bits are v, if it is of the group (else none
 * of the range is: it would have been the entry since), then the group's
 * points before it through the links, as long as they are in the range.
 * A point of a bucket of the group that is not an edge bucket lies in the
 * window or has its bit clear already. */
static void cleargroup(const dimension1 *d, const edgerange *e, std::uint16_t v, unsigned g, int r, int u0,
                       int count, int lo, int hi, std::uint16_t *out)
{
    std::int64_t first = rangefirst(r, u0), front = std::min<std::int64_t>(first + e->length, d->n) - 1;
    std::int64_t j = front - ((front - v) & 0xFFFF);
    if (j < first || rankof(d, j) >> d->merge != g)
        return;
    const std::int32_t *link = links(d);
    for (; j >= first; j = link[j])
        clearpoint(d, r, u0, count, lo, hi, j, out);
}

void makerow(const dimension1 *d, int r, int u0, int count, std::uint16_t *out, edgerange *e)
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
    if (!d->shift) {
        d->k->rankrow(rev, count, blo, bhi - blo, out);
        return;
    }
    if (!e) {
        d->k->rankrow(rev, count, blo, bhi - blo, out);
        clearscan(d, r, u0, count, lo, hi, blo, bhi, out);
        return;
    }
    /* the range moved and its two entries read before the compare, whose
     * work hides their wait for the cache */
    edgemove(d, e, r, u0);
    unsigned glo = blo >> d->merge, ghi = bhi >> d->merge;
    std::uint16_t vlo = e->table[glo], vhi = e->table[ghi];
    d->k->rankrow(rev, count, blo, bhi - blo, out);
    cleargroup(d, e, vlo, glo, r, u0, count, lo, hi, out);
    if (ghi != glo)
        cleargroup(d, e, vhi, ghi, r, u0, count, lo, hi, out);
}
