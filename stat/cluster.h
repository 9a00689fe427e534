/* The parts of a run that a cluster spreads over its workers, and the
 * report from their counts. */
#ifndef VELMORA_CLUSTER_H
#define VELMORA_CLUSTER_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "../corr/counts.h"
#include "frontend.h"

/* Each part is checked as a run checks its request and series (false
 * with a one-line message naming the arguments as names does, nothing
 * written).  The parts' counts are integers: added up in any order they
 * are the whole run's, and the report from them is the run's, bit for
 * bit. */

/* [0, N) cut into at most `parts` ranges [r0, r1) of rows that hold about
 * the same number of pairs (row i holds the N - 1 - i pairs (i, j), j > i);
 * none empty. */
std::vector<std::pair<int, int>> rowranges(int N, std::int64_t parts);

/* t[0 ... M - 1]: the close pairs (i, j), r0 <= i < r1, i < j < N, of each
 * dimension 1 ... M of x[0 ... n - 1] at radius eps, N = n - M + 1, on at
 * most `threads` threads (0: runthreads()). */
bool rangecounts(const double *x, std::int64_t n, double maxdim, double eps, std::int64_t r0, std::int64_t r1,
                 int threads, const argnames &names, std::vector<std::int64_t> *t, std::string *error);

/* The sums of the run at radius eps (N, S1, S2 as double and exactly); t
 * is left zero. */
bool seriessums(const double *x, std::int64_t n, double maxdim, double eps, const argnames &names, fkccounts *out,
                std::string *error);

/* The report of a plan from the counts of each of its radii added up over
 * the whole triangle (counts[e]: the sums and t[1 ... M]), and, when hits
 * is not null, the reorderings' counts added up over all
 * plan.permutations reorderings (at reportat(e, m, M)).  false when the
 * counts do not fit the plan. */
bool countsreport(const runplan &plan, const std::vector<fkccounts> &counts, const std::vector<std::int64_t> *hits,
                  bdsreport *out, std::string *error);

/* #{b : |W_b| >= |W|} at reportat(e, m, M), over the reorderings first ...
 * first + count - 1 of the run on x[0 ... n - 1] at the radii eps with
 * this seed (those of bdsreportrun), w the series' own statistic (a
 * report's stat), on at most `threads` threads. */
bool reorderingcounts(const double *x, std::int64_t n, double maxdim, const std::vector<double> &eps,
                      const std::vector<double> &w, double seed, std::int64_t first, std::int64_t count, int threads,
                      const argnames &names, std::vector<std::int64_t> *hits, std::string *error);

#endif
