/* The notes on radii that decide every pair. */
#include "degenerate.h"

#include "report.h"

std::string degenerate(double c1, int N, double eps)
{
    if (N < 2)
        return "";
    /* C(1) is the share of the pairs within eps, formed from their count:
     * 0 exactly when no pair is, 1 exactly when every pair is (the count
     * and the number of pairs are exact doubles below 2^53 pairs) */
    std::string at = "eps = " + shortest(eps) + ": ", points = " pair of the " + std::to_string(N) + " points",
                undefined = " is within eps, so the statistics are not defined";
    if (c1 == 1)
        return at + "every" + points + undefined;
    if (c1 == 0)
        return at + "no" + points + undefined;
    return "";
}
