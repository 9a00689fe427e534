/*
 * The fast correlation integrals.
 *
 * The series is sorted once; the neighbours of each point within eps are a
 * window of the sorted order, which gives the per-point neighbour counts
 * (hence C(1) and K) and, through the ranks, each point's row of
 * dimension 1 of the pair grid (pairs.cpp).  Row i of the grid holds the
 * pairs (i, j), j > i, at position p = j - i - 1: bit 14 - p % 15 of word
 * p / 15.  Pair (i + 1, j + 1) sits at the same word and bit of row i + 1
 * as (i, j) in row i, so ANDing a row with the next raises it by one
 * embedding dimension, and two tail-mask words per row drop the pairs of
 * the final `remove` points from every count.  The grid is never made
 * whole: the band sweep (band.cpp) makes the rows it needs as it goes.
 *
 * Everything the call allocates is allocated here, on the calling thread,
 * before any worker starts, and kept in the module's work arrays for the
 * next call until freeall.
 */
#include "fkc.h"

#include <cmath>
#include <vector>

#include "band.h"
#include "kernels.h"
#include "pairs.h"
#include "postab.h"
#include "profile.h"
#include "work.h"

void genmask(int i, int n, int w, int remove, int *rowmask)
{
    rowmask[0] = 0xFFFF;
    rowmask[1] = 0xFFFF;
    int last = (n - i - 1) / w;
    for (int j = n - remove; j < n; j++) {
        int p = j - i - 1;
        rowmask[last - p / w] ^= 1 << (w - 1 - p % w);
    }
}

std::int64_t embed(std::uint16_t *row, const std::uint16_t *next, int words)
{
    return pickkernels()->raisecount(row, next, words, modulework()->lookup);
}

double evalc(std::int64_t t, int N)
{
    double twot = static_cast<double>(t) + static_cast<double>(t);
    return twot / (N * (N - 1.0));
}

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

/* The serial part of a call: the sort, then dimension 1 and the sums S1
 * and S2 of the neighbour counts.  The windows need finite values and eps
 * >= 0; anything else takes the plain scans, which give the same counts,
 * and rows from the series.  Allocates nothing. */
struct serialpart {
    const sweep *s;
    posrec *table;
    std::int64_t s1;
    double s2;
};

static void runserial(void *arg)
{
    serialpart *p = static_cast<serialpart *>(arg);
    const sweep *s = p->s;
    workspace *w = s->w;
    if (s->ranked)
        postab_radix(s->n);
    else
        postab_sort(s->n);
    profile_mark(PROF_SORT);
    if (s->ranked)
        windows(p->table, s->n, s->N, s->eps, s->shift, w->lo, w->hi, w->rankmem + w->rankpad, &p->s1, &p->s2);
    else
        neighbours(p->table, s->n, s->N, s->eps, &p->s1, &p->s2);
    profile_mark(PROF_PAIRS);
}

/* Every array is made first, on the calling thread; the serial part then
 * runs while the sweep's threads are being made. */
void fkc(const double *x, int n, double *k, double *c, int maxm, int remove, double eps)
{
    workspace *w = modulework();
    const kernels *kern = pickkernels();
    makelookup(w);
    posrec *table = postab_get(n);
    for (int i = 0; i < n; i++) {
        table[i].value = x[i];
        table[i].index = i;
    }
    bool ranked = eps >= 0 && allfinite(x, n);
    int N = n - remove;
    int M = maxm < 16 ? maxm : 16;
    if (ranked)
        postab_spare(n);
    makepoints(w, n, rowblocks(w, N));
    sweep s{w, kern, x, n, N, remove, M, eps, ranked, rankshift(n)};
    w->lastn = n;
    w->lastranked = s.ranked;
    w->lastshift = s.shift;
    w->lasteps = eps;
    profile_mark(PROF_SETUP);

    serialpart sp{&s, table, 0, 0};
    std::int64_t t[RINGROWS] = {};
    if (M >= 2)
        bandcounts(&s, callthreads(N, M), t, runserial, &sp);
    else
        runserial(&sp);
    for (int m = 2; m <= M; m++)
        c[m] = evalc(t[m], N);

    /* S1 - N >= 0 always; 3 (S1 - N) is formed unsigned, which holds it
     * for every N a signed 32-bit int allows */
    double Nd = N;
    std::uint64_t d3 = 3 * static_cast<std::uint64_t>(sp.s1 - N);
    *k = ((sp.s2 - Nd) - static_cast<double>(d3)) / ((Nd - 2.0) * ((Nd - 1.0) * Nd));
    c[1] = static_cast<double>(sp.s1 - N) / ((Nd - 1.0) * Nd);
    profile_mark(PROF_RAISE);
}

void freeall()
{
    freework(modulework());
}

int gridrow(const double *x, int i, int m, std::uint16_t *row)
{
    workspace *w = modulework();
    int n = w->lastn;
    if (!w->table || i < 0 || i >= n || m < 1)
        return 0;
    sweep s{w, pickkernels(), x, n, n, 0, m, w->lasteps, w->lastranked != 0, w->lastshift};
    int words = rowwords(n, i);
    makerow(&s, i, 0, words, row);
    std::vector<std::uint16_t> next(static_cast<std::size_t>(words));
    for (int k = 1; k < m; k++) {
        makerow(&s, i + k, 0, words, next.data());
        embed(row, next.data(), words);
    }
    return words;
}
