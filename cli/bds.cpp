#include "bds.h"

#include "../stat/bds.h"
#include "../stat/permute.h"

std::vector<double> bdstest(workspace *work, const std::vector<double> &x, int M, double eps)
{
    bdsout out;
    bdsrun(work, x.data(), static_cast<int>(x.size()), M, eps, &out);
    return std::vector<double>(out.w + 2, out.w + M + 1);
}

std::vector<std::vector<double>> permutationp(const std::vector<double> &x, int M, const std::vector<double> &eps,
                                              const std::vector<std::vector<double>> &w, std::int64_t B,
                                              std::uint64_t seed, int threads, Progress *bar)
{
    std::vector<double> own;
    for (const std::vector<double> &row : w)
        own.insert(own.end(), row.begin(), row.end());
    permjob job{x.data(), static_cast<int>(x.size()), M, eps.data(), static_cast<int>(eps.size()), own.data(),
                B, seed, threads, nullptr, [bar](std::int64_t) { bar->step(); }};
    std::vector<double> flat;
    permpvalues(job, &flat);
    std::vector<std::vector<double>> perm(eps.size());
    for (std::size_t e = 0; e < eps.size(); e++)
        perm[e].assign(flat.begin() + static_cast<std::ptrdiff_t>(e * (M - 1)),
                       flat.begin() + static_cast<std::ptrdiff_t>((e + 1) * (M - 1)));
    return perm;
}
