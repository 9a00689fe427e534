/* The notes on radii that decide every pair. */
#include "degenerate.h"

#include <algorithm>
#include <cmath>

#include "report.h"

std::string degenerate(const std::vector<double> &x, int N, double eps)
{
    if (N < 2)
        return "";
    std::vector<double> y(x.begin(), x.begin() + N);
    std::sort(y.begin(), y.end());
    /* sorted, the closest pair is a neighbouring one and the farthest the ends;
     * rounding keeps that order */
    double gap = INFINITY;
    for (int i = 1; i < N; i++)
        gap = std::min(gap, y[i] - y[i - 1]);
    std::string at = "eps = " + shortest(eps) + ": ", points = " pair of the " + std::to_string(N) + " points",
                undefined = " is within eps, so the statistics are not defined";
    if (y[N - 1] - y[0] <= eps)
        return at + "every" + points + undefined;
    if (gap > eps)
        return at + "no" + points + undefined;
    return "";
}
