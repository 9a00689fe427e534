/* The definition oracle: correlation integrals counted pair by pair and
 * coordinate by coordinate, and the statistic in its documented order. */
#ifndef VELMORA_TESTS_ORACLE_H
#define VELMORA_TESTS_ORACLE_H

#include <cstdint>
#include <vector>

struct Integrals {
    double k;
    std::vector<double> c; /* c[1] = C(1), c[m] = C(m); c[0] unused */
};

/* t[m], m = 1 ... maxm: the pairs (i, j), r0 <= i < r1, i < j < N, whose
 * m-histories lie within eps in every coordinate (t[0] unused; x holds at
 * least N + maxm - 1 values). */
std::vector<std::int64_t> oracle_pairs(const std::vector<double> &x, int N, int maxm, double eps, int r0, int r1);

/* Over the measured points 0 ... N - 1, N = n - remove. */
Integrals oracle_integrals(const std::vector<double> &x, int maxm, int remove, double eps);

/* W(2) ... W(M) with remove = M - 1: the counts from the definitions,
 * the statistic from them by bdsstat. */
std::vector<double> oracle_bds(const std::vector<double> &x, int M, double eps);

/* The statistic of one dimension from C(1), C(m) and K, step by step in
 * the documented order (bdsstat keeps these bits wherever they are
 * accurate). */
double oracle_stat(double c1, double cm, double k, int m, int N);

#endif
