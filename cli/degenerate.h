/* What a radius means for the measured points when it leaves no pair, or
 * every pair, within it. */
#ifndef VELMORA_CLI_DEGENERATE_H
#define VELMORA_CLI_DEGENERATE_H

#include <string>
#include <vector>

/* "" when some pairs of x[0 ... N - 1] are within eps and some are not;
 * otherwise a one-line note that says which, naming the radius. */
std::string degenerate(const std::vector<double> &x, int N, double eps);

#endif
