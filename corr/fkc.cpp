/*
 * The fast correlation integrals.
 *
 * The series is sorted once; the neighbours of each point within eps are a
 * window of the sorted order, which gives the per-point neighbour counts
 * (hence C(1) and K), and each close pair gets one bit in dimension 1 of the
 * pair grid (pairs.cpp: from the windows, or row by row from the series when
 * most pairs are close).  Row i of the grid holds the
 * pairs (i, j), j > i, at position p = j - i - 1: bit 14 - p % 15 of word
 * p / 15.  Pair (i + 1, j + 1) sits at the same word and bit of row i + 1 as
 * (i, j) in row i, so ANDing each row with the next raises the grid by one
 * embedding dimension.  Two tail-mask words per row drop the pairs of the
 * final `remove` points from every count.
 *
 * The work arrays belong to this file.  They are made for the length of the
 * call that needs them, kept for later calls of that length, made again
 * when the length changes, and released by freeall.
 */
#include "fkc.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "memory.h"
#include "pairs.h"
#include "postab.h"
#include "profile.h"
#include "raise.h"

static int first = 1;            /* the arrays below must be made */
static int arrn;                 /* the length they were made for */
static int bits[15];             /* bits[k] = 1 << k */
static int *lookup;              /* set bits among bits 0 ... 14 of v */
static std::uint16_t **start;    /* start[i]: first word of row i; n + 1 rows */
static std::uint16_t *grid;      /* the pair grid */
static int *mask;                /* mask[2i], mask[2i + 1]: tail masks of row i */

/* Words in row i of a series of n: one per 15 pairs, plus one. */
static inline std::int64_t rowwords(int n, int i)
{
    return (n - 1 - i) / 15 + 1;
}

/* G(n): the rows' words plus the spare words after them. */
static std::uint64_t gridwords(int n)
{
    std::uint64_t words = 0;
    for (int k = 0; k <= n; k++)
        words += static_cast<std::uint64_t>(k / 15 + 1);
    return words;
}

static void releasegrid()
{
    std::free(grid);
    std::free(mask);
    std::free(start);
    grid = nullptr;
    mask = nullptr;
    start = nullptr;
}

static void makearrays(int n)
{
    releasegrid();
    mask = static_cast<int *>(zalloc(2 * static_cast<std::uint64_t>(n), sizeof(int)));
    bool newlookup = !lookup;
    if (newlookup)
        lookup = static_cast<int *>(zalloc(32768, sizeof(int)));
    postab_get(n);
    start = static_cast<std::uint16_t **>(zalloc(static_cast<std::uint64_t>(n) + 1, sizeof(std::uint16_t *)));
    grid = static_cast<std::uint16_t *>(zalloc(gridwords(n), sizeof(std::uint16_t)));

    start[0] = grid;
    for (int i = 0; i < n; i++)
        start[i + 1] = start[i] + rowwords(n, i);
    if (newlookup) {
        for (int k = 0; k < 15; k++)
            bits[k] = 1 << k;
        for (int v = 0; v < 32768; v++) {
            int count = 0;
            for (int k = 0; k < 15; k++)
                if (v & bits[k])
                    count++;
            lookup[v] = count;
        }
    }
    arrn = n;
    first = 0;
}

void genmask(int i, int n, int w, int remove, int *rowmask)
{
    rowmask[0] = 0xFFFF;
    rowmask[1] = 0xFFFF;
    int last = (n - i - 1) / w;
    for (int j = n - remove; j < n; j++) {
        int p = j - i - 1;
        rowmask[last - p / w] ^= bits[w - 1 - p % w];
    }
}

void embed(int n, int m)
{
    for (int i = 0; i + m < n; i++)
        raiserow(start, i);
}

/* C(m) from the count t of unordered close pairs among N points. */
static double fraction(std::int64_t t, int N)
{
    double twot = static_cast<double>(t) + static_cast<double>(t);
    return twot / (N * (N - 1.0));
}

double evalc(int N)
{
    std::int64_t t = 0;
    for (int i = 0; i < N; i++) {
        const std::uint16_t *row = start[i];
        std::int64_t words = start[i + 1] - start[i];
        const int *tail = mask + 2 * static_cast<std::int64_t>(i);
        if (words >= 3) {
            for (std::int64_t u = 0; u < words - 2; u++)
                t += lookup[row[u]];
            t += lookup[row[words - 2] & tail[1]];
            t += lookup[row[words - 1] & tail[0]];
        } else if (words == 2) {
            t += lookup[row[0] & tail[1]];
            t += lookup[row[1] & tail[0]];
        } else {
            t += lookup[row[0] & tail[0]];
        }
    }
    return fraction(t, N);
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

/* The neighbour pass: sets the pair bit of every close pair, once, from the
 * forward scan of its member that sorts first, and sums the counts g of the
 * measured points.  A measured point counts itself whatever its value and
 * whatever eps: with eps < 0, eps NaN or a NaN value, |x - x| <= eps fails,
 * yet C(1) and K are fractions of pairs of distinct points, so the point
 * must not go missing from the N that the formulas subtract. */
static void neighbours(posrec *table, posrec *last, int N, double eps,
                       std::int64_t *s1, double *s2)
{
    std::int64_t sum = 0;
    double squares = 0;
    if (last) {
        for (posrec *r = table; r <= last; r++) {
            bool measured = r->index < N;
            std::int64_t g = measured;
            for (posrec *s = r + 1; s <= last; s++) {
                if (!(s->value - r->value <= eps)) {
                    if (skippable(s->value, r->value, eps))
                        continue;
                    break;
                }
                int lo = r->index < s->index ? r->index : s->index;
                int hi = r->index < s->index ? s->index : r->index;
                int p = hi - lo - 1;
                start[lo][p / 15] |= static_cast<std::uint16_t>(bits[14 - p % 15]);
                if (measured && s->index < N)
                    g++;
            }
            for (posrec *s = r; s != table;) {
                --s;
                if (!(r->value - s->value <= eps)) {
                    if (skippable(s->value, r->value, eps))
                        continue;
                    break;
                }
                if (measured && s->index < N)
                    g++;
            }
            sum += g;
            squares += static_cast<double>(g * g);
        }
    }
    *s1 = sum;
    *s2 = squares;
}

static bool allfinite(const double *x, int n)
{
    for (int i = 0; i < n; i++)
        if (!std::isfinite(x[i]))
            return false;
    return true;
}

/* Filling every row costs about one comparison per pair of the series;
 * setting bits from the sorted windows costs a few steps per close pair.
 * Fill when more than an eighth of all pairs are close. */
static bool dense(std::int64_t close, int n)
{
    std::int64_t all = static_cast<std::int64_t>(n) * (n - 1) / 2;
    return close > all / 8;
}

static void cleargrid(int n)
{
    std::memset(start[0], 0, static_cast<std::size_t>(start[n] - start[0] + 1) * sizeof(std::uint16_t));
    profile_mark(PROF_CLEAR);
}

void fkc(const double *x, int n, double *k, double *c, int maxm, int remove, double eps)
{
    if (first || n != arrn)
        makearrays(n);
    posrec *table = postab_get(n);
    profile_mark(PROF_CLEAR);

    for (int i = 0; i < n; i++) {
        table[i].value = x[i];
        table[i].index = i;
    }
    posrec *last = postab_sort(n);
    int N = n - remove;
    profile_mark(PROF_SORT);

    /* Dimension 1, and the sums S1 and S2 of the neighbour counts.  The
     * window passes need finite values and eps >= 0; anything else takes
     * the plain scans, which give the same grid and counts. */
    std::int64_t s1;
    double s2;
    if (eps >= 0 && allfinite(x, n)) {
        std::int64_t close;
        paircounts(table, n, N, eps, &s1, &s2, &close);
        profile_mark(PROF_PAIRS);
        if (dense(close, n)) {
            pairfill(x, n, eps, start);
        } else {
            cleargrid(n);
            pairbits(table, n, eps, start);
        }
    } else {
        cleargrid(n);
        neighbours(table, last, N, eps, &s1, &s2);
    }
    profile_mark(PROF_PAIRS);

    double Nd = N;
    *k = ((s2 - Nd) - static_cast<double>(3 * (s1 - N))) / ((Nd - 2.0) * ((Nd - 1.0) * Nd));
    c[1] = static_cast<double>(s1 - N) / ((Nd - 1.0) * Nd);

    for (int i = 0; i < N; i++)
        genmask(i, n, 15, remove, mask + 2 * static_cast<std::int64_t>(i));
    profile_mark(PROF_MASKS);

    if (maxm >= 2) {
        std::int64_t t[17];
        raiseall(start, mask, lookup, n, N, maxm < 16 ? maxm : 16, t);
        for (int m = 2; m <= maxm && m <= 16; m++)
            c[m] = fraction(t[m], N);
        /* the sweep keeps the counts of dimensions up to 16, all that the
         * entry point asks for; any further ones go one at a time */
        for (int m = 17; m <= maxm; m++) {
            embed(n, m);
            c[m] = evalc(N);
        }
    }
    profile_mark(PROF_RAISE);
}

void freeall()
{
    std::free(grid);
    grid = nullptr;
    std::free(mask);
    mask = nullptr;
    postab_free();
    std::free(start);
    start = nullptr;
    std::free(lookup);
    lookup = nullptr;
    first = 1;
    arrn = 0;
}

const std::uint16_t *gridrow(int i, int *words)
{
    if (first || i < 0 || i >= arrn) {
        *words = 0;
        return nullptr;
    }
    *words = static_cast<int>(start[i + 1] - start[i]);
    return start[i];
}

const int *rowmask(int i)
{
    if (first || i < 0 || i >= arrn)
        return nullptr;
    return mask + 2 * static_cast<std::int64_t>(i);
}
