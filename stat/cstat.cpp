/*
 * The BDS statistic
 *
 *   sigma(m)^2 = 4 [ K^m + 2 sum_{j=1}^{m-1} K^(m-j) C(1)^(2j)
 *                    + (m-1)^2 C(1)^(2m) - m^2 K C(1)^(2m-2) ]
 *   W(m) = (C(m) - C(1)^m) / sqrt(sigma(m)^2 / N)
 *
 * in a fixed order of double operations, each power by repeated
 * multiplication, so that every platform rounds the same way.
 */
#include "cstat.h"

#include <cmath>

double ipow(double x, int n)
{
    double r = 1;
    for (int i = 0; i < n; i++)
        r = r * x;
    return r;
}

double cstat(double c1, double cm, double k, int m, int N)
{
    double s = 0;
    for (int j = 1; j < m; j++)
        s = (2 * ipow(k, m - j)) * ipow(c1, 2 * j) + s;
    double a = ipow(k, m);
    double b = ipow(c1, 2 * m);
    double d = ipow(c1, 2 * m - 2);
    double p = (m - 1) * (m - 1);
    double q = m * m;
    double t = p * b;
    t = t + a;
    t = t - (q * k) * d;
    t = t + s;
    t = t * 4;
    double v = t / N;
    return (cm - ipow(c1, m)) / std::sqrt(v);
}
