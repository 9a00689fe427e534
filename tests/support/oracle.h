/* The definition oracle: correlation integrals counted pair by pair and
 * coordinate by coordinate, and the statistic in its documented order. */
#ifndef VELMORA_TESTS_ORACLE_H
#define VELMORA_TESTS_ORACLE_H

#include <vector>

struct Integrals {
    double k;
    std::vector<double> c; /* c[1] = C(1), c[m] = C(m); c[0] unused */
};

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
