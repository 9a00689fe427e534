/* Permutation p-values of the BDS statistic: the same seeded reorderings
 * for every program that offers them, so that one seed gives one answer. */
#ifndef VELMORA_PERMUTE_H
#define VELMORA_PERMUTE_H

#include <cstdint>
#include <functional>
#include <vector>

/* W(2) ... W(M) of the series y at radius number e into *w; false stops
 * the run (the caller keeps its own message). */
using PermTest = std::function<bool(const std::vector<double> &y, std::size_t e, std::vector<double> *w)>;

/* Called after each reordering with the number done. */
using PermProgress = std::function<void(int done)>;

/* For each radius e and dimension m, (1 + #{b : |W_b(m)| >= |W(m)|}) / (B + 1)
 * over B reorderings of x, the same reorderings for every radius; NaN where
 * W(m) is NaN.  w[e][m - 2] holds the series' own W; perm gets the same
 * shape.  The reorderings: a Fisher-Yates shuffle of the previous one, from
 * a splitmix64 stream started at `seed`. */
bool permpvalues(const std::vector<double> &x, const std::vector<std::vector<double>> &w, int B,
                 std::uint64_t seed, const PermTest &test, const PermProgress &progress,
                 std::vector<std::vector<double>> *perm);

#endif
