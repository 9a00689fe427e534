/* erfc from the mathematics, in double-double arithmetic (a value as the
 * unevaluated sum of two doubles, about 106 bits, from Dekker's exact
 * product and Knuth's exact sum), so that the one rounding to double at the
 * end is the only error that shows.  Below 2.5, erfc = 1 - erf with erf's
 * Maclaurin series; from 2.5, erfc = exp(-x^2) / sqrt(pi) times Laplace's
 * continued fraction 1/(x + (1/2)/(x + 1/(x + (3/2)/(x + ...)))), taken
 * 100 deep (relative error below 1e-27 there).  Every step is a plain
 * double operation in a fixed order (no fused multiply-add: sources.txt's
 * flags), so the bits are the same wherever IEEE doubles are. */
#include "erfc.h"

#include <cmath>

namespace {

struct dd {
    double hi, lo;
};

/* a + b exactly */
dd twosum(double a, double b)
{
    double s = a + b;
    double v = s - a;
    return {s, (a - (s - v)) + (b - v)};
}

/* a + b exactly, for |a| >= |b| */
dd quicksum(double a, double b)
{
    double s = a + b;
    return {s, b - (s - a)};
}

/* a * b exactly (Veltkamp's split into halves of 26 bits) */
dd twoprod(double a, double b)
{
    const double split = 134217729.0; /* 2^27 + 1 */
    double p = a * b;
    double ca = split * a, cb = split * b;
    double ah = ca - (ca - a), al = a - ah;
    double bh = cb - (cb - b), bl = b - bh;
    return {p, ((ah * bh - p) + ah * bl + al * bh) + al * bl};
}

dd add(dd a, dd b)
{
    dd s = twosum(a.hi, b.hi);
    dd t = twosum(a.lo, b.lo);
    s = quicksum(s.hi, s.lo + t.hi);
    return quicksum(s.hi, s.lo + t.lo);
}

dd mul(dd a, dd b)
{
    dd p = twoprod(a.hi, b.hi);
    return quicksum(p.hi, p.lo + (a.hi * b.lo + a.lo * b.hi));
}

dd neg(dd a)
{
    return {-a.hi, -a.lo};
}

dd div(dd a, dd b)
{
    double q1 = a.hi / b.hi;
    dd r = add(a, neg(mul(b, {q1, 0})));
    double q2 = r.hi / b.hi;
    r = add(r, neg(mul(b, {q2, 0})));
    double q3 = r.hi / b.hi;
    return add(quicksum(q1, q2), {q3, 0});
}

/* 2^k for a normal power, made from its bits' value by halving or
 * doubling, each step exact */
double pow2(int k)
{
    double p = 1;
    for (; k > 0; k--)
        p *= 2;
    for (; k < 0; k++)
        p *= 0.5;
    return p;
}

const dd LN2 = {0x1.62e42fefa39efp-1, 0x1.abc9e3b39803fp-56};
const dd RSQRTPI = {0x1.20dd750429b6dp-1, 0x1.1ae3a914fed80p-57}; /* 1/sqrt(pi) */

/* exp(t) for -750 < t <= 0 as m * 2^k: t = k ln 2 + r with |r| <= ln 2 / 2,
 * exp(r) by its Taylor series to the 27th power (the first left out is
 * below 1e-36) */
dd expof(dd t, int *k)
{
    double n = std::floor(t.hi / LN2.hi + 0.5);
    *k = static_cast<int>(n);
    dd r = add(t, neg(mul(LN2, {n, 0})));
    dd s = {1, 0};
    for (int j = 27; j >= 1; j--)
        s = add({1, 0}, div(mul(r, s), {static_cast<double>(j), 0}));
    return s;
}

/* 1 - erf(x) for 0 <= x < 2.5: erf(x) = 2/sqrt(pi) sum over j of
 * (-1)^j x^(2j+1) / (j! (2j+1)); the largest term is below 520, so the
 * sum keeps more than 90 bits */
dd byseries(double x)
{
    dd x2 = twoprod(x, x);
    dd term = {x, 0}; /* (-1)^j x^(2j+1) / j! */
    dd sum = term;
    for (int j = 1; std::fabs(term.hi) > 0x1p-110 * std::fabs(sum.hi); j++) {
        term = neg(div(mul(term, x2), {static_cast<double>(j), 0}));
        sum = add(sum, div(term, {static_cast<double>(2 * j + 1), 0}));
    }
    dd erf = mul(mul(sum, RSQRTPI), {2, 0});
    return add({1, 0}, neg(erf));
}

/* erfc(x) for 2.5 <= x < 27.5 */
double byfraction(double x)
{
    dd t = {x, 0};
    for (int j = 100; j >= 1; j--)
        t = add({x, 0}, div({0.5 * j, 0}, t));
    int k;
    dd e = expof(neg(twoprod(x, x)), &k);
    dd m = div(mul(e, RSQRTPI), t);
    /* m * 2^k: exact while the result is normal; among the subnormals
     * hi * 2^k rounds to a multiple of 2^-1074, and what that rounding
     * left (found exactly by scaling back) with lo decides whether the
     * nearest multiple is one step away */
    if (k >= -1000)
        return m.hi * pow2(k);
    double r = m.hi * pow2(k + 100) * pow2(-100);
    if (r >= 0x1p-1022)
        return r;
    double left = (m.hi - r * pow2(-100 - k) * pow2(100)) + m.lo;
    double half = pow2(-1075 - k); /* half of 2^-1074, at m's scale */
    double step = 0x1p-1074;
    if (left > half)
        return r + step;
    if (left < -half)
        return r - step;
    return r;
}

} // namespace

double erfcof(double x)
{
    if (std::isnan(x))
        return x;
    if (x < 0) {
        if (x > -2.5) {
            dd e = add({2, 0}, neg(byseries(-x)));
            return e.hi;
        }
        return 2 - erfcof(-x);
    }
    if (x < 2.5) {
        return byseries(x).hi;
    }
    if (x < 27.5) /* erfc(27.5) < 1e-330, far below half the least double */
        return byfraction(x);
    return 0;
}
