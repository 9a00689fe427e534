/* Seeded reorderings and the p-values counted over them. */
#include "permute.h"

#include <cmath>
#include <utility>

namespace {

struct Rng {
    std::uint64_t state;
    std::uint64_t next()
    {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    /* uniform on 0 ... k - 1, without modulo bias */
    std::uint64_t below(std::uint64_t k)
    {
        std::uint64_t limit = UINT64_MAX - UINT64_MAX % k;
        std::uint64_t r;
        do
            r = next();
        while (r >= limit);
        return r % k;
    }
};

} // namespace

bool permpvalues(const std::vector<double> &x, const std::vector<std::vector<double>> &w, int B,
                 std::uint64_t seed, const PermTest &test, const PermProgress &progress,
                 std::vector<std::vector<double>> *perm)
{
    std::vector<std::vector<long>> hits(w.size());
    for (std::size_t e = 0; e < w.size(); e++)
        hits[e].assign(w[e].size(), 0);
    std::vector<double> y = x, wb;
    Rng rng{seed};
    for (int b = 0; b < B; b++) {
        for (std::size_t i = y.size(); i > 1; i--)
            std::swap(y[i - 1], y[rng.below(i)]);
        for (std::size_t e = 0; e < w.size(); e++) {
            if (!test(y, e, &wb))
                return false;
            for (std::size_t m = 0; m < w[e].size() && m < wb.size(); m++)
                hits[e][m] += std::fabs(wb[m]) >= std::fabs(w[e][m]);
        }
        if (progress)
            progress(b + 1);
    }
    perm->assign(w.size(), {});
    for (std::size_t e = 0; e < w.size(); e++) {
        (*perm)[e].resize(w[e].size());
        for (std::size_t m = 0; m < w[e].size(); m++)
            (*perm)[e][m] = std::isnan(w[e][m]) ? NAN : (1.0 + hits[e][m]) / (B + 1.0);
    }
    return true;
}
