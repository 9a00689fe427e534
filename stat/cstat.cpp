/*
 * The BDS statistic
 *
 *   sigma(m)^2 = 4 [ K^m + 2 sum_{j=1}^{m-1} K^(m-j) C(1)^(2j)
 *                    + (m-1)^2 C(1)^(2m) - m^2 K C(1)^(2m-2) ]
 *   W(m) = (C(m) - C(1)^m) / sqrt(sigma(m)^2 / N)
 *
 * in a fixed order of double operations, each power by repeated
 * multiplication, so that every platform rounds the same way.
 *
 * That order adds terms of order one which cancel to order (K - C(1)^2)^2,
 * and subtracts C(1)^m from a C(m) close to it: when nearly every pair is
 * close (1 - C(1) below about 1e-5), or K lies close to C(1)^2 at any
 * radius, they lose digits, all of them at the extreme.  From the integer
 * counts the same statistic is also formed without cancellation.  With
 * P = N (N - 1), a = S1 - N (twice the close pairs) and e = S2 - N - 3a
 * (the sum of d (d - 1)):
 *
 *   C(1) = a / P,   K = e / (P (N - 2)),   C(m) = 2 t[m] / P.
 *
 * Put K = C(1)^2 (1 + x), x = (e P - a^2 (N - 2)) / (a^2 (N - 2)), the
 * numerator an exact integer.  The variance's terms in x^0 and x^1
 * cancel identically, leaving
 *
 *   sigma(m)^2 = 4 C(1)^(2m) x^2 sum_{i=2}^{m} b_i x^(i-2),
 *   b_i = binom(m, i) + 2 binom(m, i + 1),
 *
 * whose coefficients are all positive: no cancellation for x >= 0, and
 * for -1 <= x < 0 (K >= 0) a sum that stays above 1/873 of its terms'
 * magnitudes (m = 16, x = -1; less for smaller m).  As a function of
 * K / C(1)^2 >= 0 the variance is convex with its one zero at 1, so it is
 * never negative, and zero exactly when e P = a^2 (N - 2): K = C(1)^2, as
 * when every pair is close or none is.  C(m) - C(1)^m is the exact ratio
 * (2 t[m] P^(m-1) - a^m) / P^m, to a few units in the last place.
 */
#include "cstat.h"

#include "../corr/fkc.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "wide.h"

double ipow(double x, int n)
{
    double r = 1;
    for (int i = 0; i < n; i++)
        r = r * x;
    return r;
}

/* sigma(m)^2 / N in the documented order */
static double variance(double c1, double k, int m, int N)
{
    double s = 0;
    for (int j = 1; j < m; j++)
        s = (2 * ipow(k, m - j)) * ipow(c1, 2 * j) + s;
    double a = ipow(k, m);
    double b = ipow(c1, 2 * m);
    double d = ipow(c1, 2 * m - 2);
    double p = (m - 1) * (m - 1);
    double q = m * m;
    double t = p * b;
    t = t + a;
    t = t - (q * k) * d;
    t = t + s;
    t = t * 4;
    return t / N;
}

/* cstat with the two terms it divides */
static bdsterms cstatterms(double c1, double cm, double k, int m, int N)
{
    double raw = cm - ipow(c1, m);
    double se = std::sqrt(variance(c1, k, m, N));
    return {raw / se, raw, se};
}

double cstat(double c1, double cm, double k, int m, int N)
{
    return cstatterms(c1, cm, k, m, N).w;
}

/* The documented order's W is kept when it lies within this fraction of
 * the accurate one, whose own error stays below about 1e-12: what is kept
 * is within 1e-9 of the exact value, and the documented order's bits
 * survive wherever their error is below half of that. */
constexpr double AGREE = 5e-10;

static const double nan_ = std::numeric_limits<double>::quiet_NaN();

/* The exact parts that every dimension shares: P, a, x's numerator as
 * the difference of e P and a^2 (N - 2), its sign, x itself and C(1); and
 * C(1), K and the C(m) as the correlation integrals give them. */
struct shared {
    std::uint64_t P, a;
    int sign;
    double x, c1;
    double k, cs[MAXDIM + 1];
};

/* (plus - less) / b for b > 0, sign being compare(plus, less) */
static double signedquotient(const wide &plus, const wide &less, const wide &b, int sign)
{
    if (sign == 0)
        return 0;
    double q = quotient(sign > 0 ? minus(plus, less) : minus(less, plus), b);
    return sign > 0 ? q : -q;
}

/* False for N < 3 and for counts that no series gives: dimensions
 * counted beyond MAXDIM, a < 0 or above P, e < 0 or above a (N - 2) (each
 * d (d - 1) is at most d (N - 2)).  Within these bounds e P and
 * a^2 (N - 2) stay below 2^156. */
static bool takesums(const fkccounts *c, shared *x)
{
    if (c->N < 3 || c->maxm < 1 || c->maxm > MAXDIM)
        return false;
    std::uint64_t N = static_cast<std::uint64_t>(c->N);
    x->P = N * (N - 1);
    if (c->s1 < c->N || static_cast<std::uint64_t>(c->s1 - c->N) > x->P)
        return false;
    x->a = static_cast<std::uint64_t>(c->s1 - c->N);
    wide s2 = widen(c->s2lo, c->s2hi), less = widen(N + 3 * x->a);
    if (compare(s2, less) < 0)
        return false;
    wide e = minus(s2, less);
    if (compare(e, times(widen(x->a), widen(N - 2))) > 0)
        return false;
    wide eP = times(e, widen(x->P));
    wide aaN = times(times(widen(x->a), widen(x->a)), widen(N - 2));
    x->sign = compare(eP, aaN);
    x->x = signedquotient(eP, aaN, aaN, x->sign);
    x->c1 = static_cast<double>(x->a) / static_cast<double>(x->P);
    fkcintegrals(c, &x->k, x->cs);
    return true;
}

/* False for an m outside the counted dimensions and for t[m] < 0 or above
 * the close pairs a / 2. */
static bool takepairs(const fkccounts *c, int m, const shared &x)
{
    return m >= 2 && m <= c->maxm && m <= MAXDIM && c->t[m] >= 0 &&
           2 * static_cast<std::uint64_t>(c->t[m]) <= x.a;
}

/* P^(m - 1), P^m and a^m, raised one dimension at a time; P^m stays
 * below 2^992. */
struct powers {
    wide Pm1, Pm, am;
    int m;
};

static powers firstpowers(const shared &x)
{
    wide P = widen(x.P), a = widen(x.a);
    return {P, times(P, P), times(a, a), 2};
}

static void nextpower(powers *p, const shared &x)
{
    p->Pm1 = p->Pm;
    p->Pm = times(p->Pm, widen(x.P));
    p->am = times(p->am, widen(x.a));
    p->m++;
}

/* sum_{i=2}^{m} b_i x^(i-2) by Horner's rule */
static double tail(double x, int m)
{
    double binom[MAXDIM + 2] = {}; /* binom(m, i), exact in doubles */
    binom[0] = 1;
    for (int i = 1; i <= m; i++)
        binom[i] = binom[i - 1] * (m - i + 1) / i;
    double h = binom[m];
    for (int i = m - 1; i >= 2; i--)
        h = h * x + (binom[i] + 2 * binom[i + 1]);
    return h;
}

/* The statistic from the exact differences; se NaN where sigma(m)^2 = 0. */
static bdsterms accurate(const fkccounts *c, const shared &x, const powers &p)
{
    int m = p.m;
    wide cmP = times(widen(2 * static_cast<std::uint64_t>(c->t[m])), p.Pm1);
    double raw = signedquotient(cmP, p.am, p.Pm, compare(cmP, p.am));
    if (x.sign == 0)
        return {nan_, raw, nan_};
    double se = ((2 * std::fabs(x.x)) * ipow(x.c1, m)) * std::sqrt(tail(x.x, m) / c->N);
    return {raw / se, raw, se};
}

/* cstat's own bits where they agree with the accurate statistic. */
static bdsterms choose(const fkccounts *c, const shared &x, const powers &p)
{
    bdsterms sure = accurate(c, x, p);
    if (std::isnan(sure.w))
        return sure;
    bdsterms plain = cstatterms(x.cs[1], x.cs[p.m], x.k, p.m, c->N);
    if (std::fabs(plain.w - sure.w) <= AGREE * std::fabs(sure.w))
        return plain;
    return sure;
}

bdsterms bdsstat(const fkccounts *c, int m)
{
    shared x;
    if (!takesums(c, &x) || !takepairs(c, m, x))
        return {nan_, nan_, nan_};
    powers p = firstpowers(x);
    while (p.m < m)
        nextpower(&p, x);
    return choose(c, x, p);
}

void bdsstats(const fkccounts *c, int M, bdsterms *out)
{
    shared x;
    bool sums = takesums(c, &x);
    powers p{};
    if (sums)
        p = firstpowers(x);
    for (int m = 2; m <= M && m <= MAXDIM; m++) {
        if (sums && takepairs(c, m, x))
            out[m] = choose(c, x, p);
        else
            out[m] = {nan_, nan_, nan_};
        if (sums && m < M)
            nextpower(&p, x);
    }
}
