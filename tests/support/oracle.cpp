/* Counts from the definitions: for C(1) and K, every point i < N against
 * every other point j < N, plus the point itself, which always counts
 * (C(1) and K are fractions of pairs of distinct points, whatever eps and
 * whatever the values); for C(m), every unordered pair i < j < N and every
 * coordinate of their m-histories. */
#include "oracle.h"

#include <cmath>
#include <cstdint>

#include "../../stat/cstat.h"

static bool close(double a, double b, double eps)
{
    return std::fabs(a - b) <= eps;
}

/* Point i and the points j < N within eps of it, j = i counted once. */
static std::int64_t around(const std::vector<double> &x, int N, int i, double eps)
{
    std::int64_t g = 1;
    for (int j = 0; j < N; j++)
        g += j != i && close(x[i], x[j], eps);
    return g;
}

std::vector<std::int64_t> oracle_pairs(const std::vector<double> &x, int N, int maxm, double eps, int r0, int r1)
{
    std::vector<std::int64_t> t(static_cast<std::size_t>(maxm > 0 ? maxm + 1 : 1), 0);
    for (int i = r0; i < r1; i++)
        for (int j = i + 1; j < N; j++) {
            int run = 0; /* the coordinates within eps, from the first */
            while (run < maxm && close(x[i + run], x[j + run], eps))
                run++;
            for (int m = 1; m <= run; m++)
                t[static_cast<std::size_t>(m)]++;
        }
    return t;
}

Integrals oracle_integrals(const std::vector<double> &x, int maxm, int remove, double eps)
{
    int n = static_cast<int>(x.size());
    int N = n - remove;
    std::int64_t s1 = 0;
    double s2 = 0;
    for (int i = 0; i < N; i++) {
        std::int64_t g = around(x, N, i, eps);
        s1 += g;
        s2 += static_cast<double>(g * g);
    }
    Integrals out;
    double Nd = N;
    out.k = ((s2 - Nd) - static_cast<double>(3 * (s1 - N))) / ((Nd - 2.0) * ((Nd - 1.0) * Nd));
    out.c.assign(maxm > 1 ? maxm + 1 : 2, 0.0);
    out.c[1] = static_cast<double>(s1 - N) / ((Nd - 1.0) * Nd);
    std::vector<std::int64_t> pairs = oracle_pairs(x, N, maxm, eps, 0, N);
    for (int m = 2; m <= maxm; m++) {
        double t = static_cast<double>(pairs[static_cast<std::size_t>(m)]);
        out.c[m] = (t + t) / (Nd * (Nd - 1.0));
    }
    return out;
}

static double power(double x, int n)
{
    double r = 1;
    for (int i = 0; i < n; i++)
        r *= x;
    return r;
}

double oracle_stat(double c1, double cm, double k, int m, int N)
{
    double s = 0;
    for (int j = 1; j <= m - 1; j++)
        s = (2 * power(k, m - j)) * power(c1, 2 * j) + s;
    double a = power(k, m), b = power(c1, 2 * m), d = power(c1, 2 * m - 2);
    double p = static_cast<double>((m - 1) * (m - 1));
    double q = static_cast<double>(m * m);
    double t = p * b;
    t = t + a;
    t = t - (q * k) * d;
    t = t + s;
    t = t * 4;
    double v = t / static_cast<double>(N);
    return (cm - power(c1, m)) / std::sqrt(v);
}

/* The counts themselves, S2 exactly in 128 bits. */
static fkccounts oracle_counts(const std::vector<double> &x, int M, double eps)
{
    int n = static_cast<int>(x.size());
    fkccounts c{};
    c.N = n - M + 1;
    c.maxm = M;
    for (int i = 0; i < c.N; i++) {
        std::int64_t g = around(x, c.N, i, eps);
        std::uint64_t sq = static_cast<std::uint64_t>(g * g);
        c.s1 += g;
        c.s2 += static_cast<double>(g * g);
        c.s2lo += sq;
        c.s2hi += c.s2lo < sq;
    }
    std::vector<std::int64_t> t = oracle_pairs(x, c.N, M, eps, 0, c.N);
    for (int m = 1; m <= M; m++)
        c.t[m] = t[static_cast<std::size_t>(m)];
    return c;
}

/* The statistic from the counts is the statistic's own routine, tested on
 * its own against exact rational values (bdsstat_test.cpp); the oracle
 * holds the counts. */
std::vector<double> oracle_bds(const std::vector<double> &x, int M, double eps)
{
    fkccounts c = oracle_counts(x, M, eps);
    std::vector<double> w;
    for (int m = 2; m <= M; m++)
        w.push_back(bdsstat(&c, m).w);
    return w;
}
