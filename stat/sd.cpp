/* Sample standard deviation, exact to rounding at any scale. */
#include "sd.h"

#include <cmath>

double samplesd(const double *x, int n)
{
    if (n < 2)
        return NAN;
    double top = 0;
    for (int i = 0; i < n; i++)
        top = std::fmax(top, std::fabs(x[i]));
    if (top == 0)
        return 0;
    /* 2^-e brings the largest |x| into [0.5, 1): scaling by a power of two
     * is exact, short of the subnormal range that only tiny values reach,
     * and there the scale raises them */
    int e;
    std::frexp(top, &e);
    double mean = 0;
    for (int i = 0; i < n; i++)
        mean += std::ldexp(x[i], -e);
    mean /= n;
    double ss = 0;
    for (int i = 0; i < n; i++) {
        double d = std::ldexp(x[i], -e) - mean;
        ss += d * d;
    }
    return std::ldexp(std::sqrt(ss / (n - 1)), e);
}
