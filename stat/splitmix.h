/* splitmix64, the generator of the seeded reorderings and of the pairs
 * radius' samples: draw t comes from the state seed + t * SPLITMIXGAMMA,
 * so a stream can start after any number of draws without making them. */
#ifndef VELMORA_SPLITMIX_H
#define VELMORA_SPLITMIX_H

#include <cstdint>

constexpr std::uint64_t SPLITMIXGAMMA = 0x9E3779B97F4A7C15ull;

struct splitmix64 {
    std::uint64_t state;
    std::uint64_t next()
    {
        std::uint64_t z = (state += SPLITMIXGAMMA);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
};

#endif
