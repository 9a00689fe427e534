/* The radius that admits a given share of the pairs: a selection over the
 * differences of the sorted points.
 *
 * Sorted, the differences y[j] - y[i], j > i, form rows i whose entries
 * never decrease along a row (j up) nor down a column (i up): rounding keeps
 * the order of the exact differences.  The answer is the k-th smallest of
 * them, for the least k whose share of the pairs, formed as C(1) is, reaches
 * the share asked for.  Each row keeps a window [lo, hi) of
 * columns that may still hold it: every entry left of the windows is below
 * every entry in them, every entry right of them above.  A round samples
 * the windows, takes two sample values that bracket the k-th with high
 * probability, counts the entries below them in one pass over the rows, and
 * narrows the windows to the entries between; once few remain they are
 * gathered and the k-th of them chosen directly.  The sampling only decides
 * how fast the windows shrink, never the answer. */
#include "radius.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <vector>

#include "splitmix.h"

namespace {

using u64 = std::uint64_t;

/* The share of the pairs that k close pairs of N points make, as C(1)
 * shows it: 2k / (N (N - 1)), formed in doubles as the counts form it. */
double shareof(u64 k, int N)
{
    double Nd = N;
    return static_cast<double>(2 * k) / ((Nd - 1.0) * Nd);
}

/* The least count k, 1 <= k <= total, whose share reaches `share`
 * (0 < share < 1): the shares never fall as k grows, and the share of
 * every pair is 1. */
u64 rankof(double share, int N, u64 total)
{
    u64 lo = 1, hi = total;
    while (lo < hi) {
        u64 mid = lo + (hi - lo) / 2;
        if (shareof(mid, N) >= share)
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

bool stopped(const std::atomic<int> *stop)
{
    return stop && stop->load(std::memory_order_relaxed);
}

/* y sorted, in blocks and then merged pairs of blocks at a time, the stop
 * flag read between them; false, y in some order, when it was set. */
bool sorted(std::vector<double> *y, const std::atomic<int> *stop)
{
    const std::size_t block = std::size_t{1} << 18, n = y->size();
    auto at = [&](std::size_t i) { return y->begin() + static_cast<std::ptrdiff_t>(std::min(i, n)); };
    for (std::size_t b = 0; b < n; b += block) {
        if (stopped(stop))
            return false;
        std::sort(at(b), at(b + block));
    }
    for (std::size_t w = block; w < n; w *= 2)
        for (std::size_t b = 0; b + w < n; b += 2 * w) {
            if (stopped(stop))
                return false;
            std::inplace_merge(at(b), at(b + w), at(b + 2 * w));
        }
    return true;
}

/* For each row i, the first column j > i whose difference is not below v
 * (orequal false) or is above v (orequal true), into at; returns the number
 * of entries before those columns.  The column never moves left from one
 * row to the next, so one pass does it. */
u64 cut(const std::vector<double> &y, double v, bool orequal, std::vector<int> *at)
{
    int N = static_cast<int>(y.size());
    u64 count = 0;
    int p = 1;
    for (int i = 0; i < N; i++) {
        p = std::max(p, i + 1);
        if (orequal)
            while (p < N && y[p] - y[i] <= v)
                p++;
        else
            while (p < N && y[p] - y[i] < v)
                p++;
        (*at)[i] = p;
        count += static_cast<u64>(p - i - 1);
    }
    return count;
}

/* The stream of the sample positions. */
struct samplestream : splitmix64 {
    samplestream() : splitmix64{0x243F6A8885A308D3ull} {}
};

/* The windows of the rows and what lies outside them: `below` entries left
 * of them, `upto` entries left of or in them. */
struct rowwindows {
    std::vector<int> lo, hi;
    u64 below, upto;
};

/* Two sampled entries of the windows, *a <= *b, that bracket the rank-th
 * smallest of them (1-based) with high probability. */
void pivots(const std::vector<double> &y, const rowwindows &w, u64 rank, samplestream *rng, double *a, double *b)
{
    u64 size = w.upto - w.below;
    int S = static_cast<int>(std::min<u64>(size, 16384));
    std::vector<u64> at(S);
    for (u64 &r : at)
        r = rng->next() % size;
    std::sort(at.begin(), at.end());
    std::vector<double> v(S);
    u64 start = 0;
    int s = 0, N = static_cast<int>(y.size());
    for (int i = 0; i < N && s < S; i++) {
        u64 end = start + static_cast<u64>(w.hi[i] - w.lo[i]);
        for (; s < S && at[s] < end; s++)
            v[s] = y[w.lo[i] + static_cast<int>(at[s] - start)] - y[i];
        start = end;
    }
    std::sort(v.begin(), v.end());
    /* the rank's place in the sample, give or take four times the largest
     * standard deviation of that place, sqrt(S) / 2 */
    double centre = static_cast<double>(rank) / static_cast<double>(size) * S, spread = 2 * std::sqrt(double(S));
    int ia = static_cast<int>(std::max(0.0, centre - spread)), ib = static_cast<int>(std::max(0.0, centre + spread));
    *a = v[std::min(ia, S - 1)];
    *b = v[std::min(ib, S - 1)];
}

/* One round: narrows the windows around the k-th entry; true with it in
 * *found when a pivot is it. */
bool narrow(const std::vector<double> &y, u64 k, rowwindows *w, samplestream *rng, std::vector<int> *ta, std::vector<int> *tb,
            double *found)
{
    double a, b;
    pivots(y, *w, k - w->below, rng, &a, &b);
    u64 la = cut(y, a, false, ta);
    if (k <= la) { /* below a */
        w->hi.swap(*ta);
        w->upto = la;
        return false;
    }
    u64 eb = cut(y, b, true, tb);
    if (k > eb) { /* above b */
        w->lo.swap(*tb);
        w->below = eb;
        return false;
    }
    u64 size = w->upto - w->below;
    w->lo.swap(*ta);
    w->hi.swap(*tb);
    w->below = la;
    w->upto = eb;
    *found = a;
    if (a == b)
        return true;
    if (eb - la <= size / 4)
        return false;
    /* a ... b kept far more than the sample between them promised: ties at
     * the ends, which only taking off every entry equal to a or b removes */
    u64 ea = cut(y, a, true, ta);
    if (k <= ea)
        return true;
    u64 lb = cut(y, b, false, tb);
    *found = b;
    if (k > lb)
        return true;
    w->lo.swap(*ta);
    w->hi.swap(*tb);
    w->below = ea;
    w->upto = lb;
    return false;
}

/* The k-th smallest entry once the windows hold few. */
double gathered(const std::vector<double> &y, u64 k, const rowwindows &w)
{
    std::vector<double> v;
    v.reserve(w.upto - w.below);
    int N = static_cast<int>(y.size());
    for (int i = 0; i < N; i++)
        for (int j = w.lo[i]; j < w.hi[i]; j++)
            v.push_back(y[j] - y[i]);
    auto kth = v.begin() + static_cast<std::ptrdiff_t>(k - w.below - 1);
    std::nth_element(v.begin(), kth, v.end());
    return *kth;
}

} // namespace

double pairsradius(const double *x, int N, double share, const std::atomic<int> *stop)
{
    if (N < 2 || !(share > 0 && share < 1))
        return NAN;
    std::vector<double> y(x, x + N);
    if (!sorted(&y, stop))
        return NAN;
    u64 total = static_cast<u64>(N) * static_cast<u64>(N - 1) / 2, k = rankof(share, N, total);
    rowwindows w{std::vector<int>(N), std::vector<int>(N, N), 0, total};
    for (int i = 0; i < N; i++)
        w.lo[i] = i + 1;
    u64 few = std::max<u64>(4096, 2 * static_cast<u64>(N));
    samplestream rng;
    std::vector<int> ta(N), tb(N);
    double found;
    while (w.upto - w.below > few) {
        if (stopped(stop))
            return NAN;
        if (narrow(y, k, &w, &rng, &ta, &tb, &found))
            return found;
    }
    return stopped(stop) ? NAN : gathered(y, k, w);
}
