/* Seeded test series from integer arithmetic alone, so that every platform
 * and compiler produces the same doubles from the same seed. */
#ifndef VELMORA_TESTS_SEEDED_H
#define VELMORA_TESTS_SEEDED_H

#include <cstdint>
#include <vector>

struct Rng {
    std::uint64_t state;
    explicit Rng(std::uint64_t seed) : state(seed) {}
    std::uint64_t next()
    {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    /* uniform on [0, 1), 53 bits */
    double uniform() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
    /* roughly standard normal: the sum of twelve uniforms, less six */
    double normal()
    {
        double s = 0;
        for (int i = 0; i < 12; i++)
            s += uniform();
        return s - 6;
    }
    int below(int k) { return static_cast<int>(next() % static_cast<std::uint64_t>(k)); }
};

inline std::vector<double> normalseries(std::uint64_t seed, int n)
{
    Rng rng(seed);
    std::vector<double> x(n);
    for (double &v : x)
        v = rng.normal();
    return x;
}

/* Values on a grid of 0.5 between -2 and 2: many exact ties, and many
 * differences exactly equal to 0.5, 1 and 1.5. */
inline std::vector<double> tiedseries(std::uint64_t seed, int n)
{
    Rng rng(seed);
    std::vector<double> x(n);
    for (double &v : x)
        v = 0.5 * (rng.below(9) - 4);
    return x;
}

#endif
