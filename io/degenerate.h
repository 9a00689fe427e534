/* What a radius means for the measured points when it leaves no pair, or
 * every pair, within it. */
#ifndef VELMORA_IO_DEGENERATE_H
#define VELMORA_IO_DEGENERATE_H

#include <string>

/* "" when some pairs of the N measured points are within eps and some are
 * not, as their C(1) = c1 tells; otherwise a one-line note that says
 * which, naming the radius. */
std::string degenerate(double c1, int N, double eps);

#endif
