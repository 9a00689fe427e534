/* Unsigned integers of 1024 bits, 32-bit limbs, the least significant
 * first, in plain integer arithmetic on every target (those without a
 * 128-bit type included): room for the statistic's exact numerators, whose
 * largest, (N (N - 1))^16, stays below 2^992. */
#ifndef VELMORA_WIDE_H
#define VELMORA_WIDE_H

#include <cmath>
#include <cstdint>

constexpr int LIMBS = 32;

struct wide {
    std::uint32_t w[LIMBS];
};

/* hi * 2^64 + lo */
inline wide widen(std::uint64_t lo, std::uint64_t hi = 0)
{
    wide r{};
    r.w[0] = static_cast<std::uint32_t>(lo);
    r.w[1] = static_cast<std::uint32_t>(lo >> 32);
    r.w[2] = static_cast<std::uint32_t>(hi);
    r.w[3] = static_cast<std::uint32_t>(hi >> 32);
    return r;
}

/* the index of the highest nonzero limb, -1 for zero */
inline int toplimb(const wide &a)
{
    int k = LIMBS - 1;
    while (k >= 0 && a.w[k] == 0)
        k--;
    return k;
}

/* -1, 0 or 1 as a < b, a = b or a > b */
inline int compare(const wide &a, const wide &b)
{
    for (int i = LIMBS - 1; i >= 0; i--)
        if (a.w[i] != b.w[i])
            return a.w[i] < b.w[i] ? -1 : 1;
    return 0;
}

/* a - b for a >= b */
inline wide minus(const wide &a, const wide &b)
{
    wide r{};
    std::uint64_t borrow = 0;
    for (int i = 0; i < LIMBS; i++) {
        std::uint64_t d = static_cast<std::uint64_t>(a.w[i]) - b.w[i] - borrow;
        r.w[i] = static_cast<std::uint32_t>(d);
        borrow = d >> 63;
    }
    return r;
}

/* a * b, for products below 2^1024 */
inline wide times(const wide &a, const wide &b)
{
    wide r{};
    int ka = toplimb(a), kb = toplimb(b);
    for (int i = 0; i <= ka; i++) {
        std::uint64_t carry = 0;
        for (int j = 0; j <= kb && i + j < LIMBS; j++) {
            std::uint64_t p = static_cast<std::uint64_t>(a.w[i]) * b.w[j] + r.w[i + j] + carry;
            r.w[i + j] = static_cast<std::uint32_t>(p);
            carry = p >> 32;
        }
        if (i + kb + 1 < LIMBS)
            r.w[i + kb + 1] = static_cast<std::uint32_t>(carry);
    }
    return r;
}

/* a's top three limbs as a double, times 2^(32 (k - 2)) for its top limb
 * k: within two units in the last place */
inline double topbits(const wide &a, int k)
{
    double v = 0;
    for (int i = k; i >= k - 2; i--)
        v = v * 4294967296.0 + (i >= 0 ? static_cast<double>(a.w[i]) : 0.0);
    return v;
}

/* a / b for b > 0, within five units in the last place; the power of two
 * that ldexp applies is exact */
inline double quotient(const wide &a, const wide &b)
{
    int ka = toplimb(a), kb = toplimb(b);
    if (ka < 0)
        return 0;
    return std::ldexp(topbits(a, ka) / topbits(b, kb), 32 * (ka - kb));
}

#endif
