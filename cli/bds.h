/* The BDS test through the core's routines, on a workspace of the
 * program's own, and the permutation p-values built on it. */
#ifndef VELMORA_CLI_BDS_H
#define VELMORA_CLI_BDS_H

#include <cstdint>
#include <vector>

#include "../corr/fkc.h"
#include "progress.h"

/* W(2) ... W(M) of x at radius eps: w[m - 2]. */
std::vector<double> bdstest(workspace *work, const std::vector<double> &x, int M, double eps);

/* For each radius, (1 + #{b : |W_b(m)| >= |W(m)|}) / (B + 1) over B random
 * reorderings of x, the same reorderings for every radius, on at most
 * `threads` threads (0: every processor).  perm[e][m - 2].  Steps the
 * progress line once for each test of a reordering. */
std::vector<std::vector<double>> permutationp(const std::vector<double> &x, int M, const std::vector<double> &eps,
                                              const std::vector<std::vector<double>> &w, std::int64_t B,
                                              std::uint64_t seed, int threads, Progress *bar);

#endif
