/* The radii of a run from what the user asked for, the same rules and
 * messages for every front end: radii in the series' units, multiples of
 * its standard deviation, the radius at which a share of the pairs of
 * measured points lies within it, or fractions of its range. */
#ifndef VELMORA_RADIUS_H
#define VELMORA_RADIUS_H

#include <atomic>
#include <string>
#include <vector>

/* What each given value is:
 *   eps    a radius, finite and zero or more (-0 becomes 0);
 *   sd     a multiple s >= 0 of the sample standard deviation of the n
 *          values: eps = s sd, which must be finite;
 *   pairs  a share P, 0 < P < 1, of the N (N - 1) / 2 pairs of the N
 *          measured points: eps = pairsradius(x, N, P);
 *   range  a fraction F > 0 of the range max - min of the n values:
 *          eps = F (max - min), which must be finite, as the range must. */
enum class radiuskind { eps, sd, pairs, range };

/* The kinds' names, as every front end spells them, by radiuskind. */
constexpr const char *KINDNAMES[4] = {"eps", "sd", "pairs", "range"};

/* The radii for the values in `given`, one each, into *eps; false with a
 * one-line message in *error, and *eps untouched, when the list is empty or
 * a value breaks its rule.  The message names the option as `option` (as
 * the front end spells it) and the value in its shortest decimal.  x holds
 * the n >= 2 values of the series, all finite (the front-end core's
 * checks); its first N are the measured points (2 <= N <= n, needed for
 * pairs only).  When `stop` is given and set while a radius is chosen,
 * false at once with *error empty.  Throws std::bad_alloc when the memory
 * to choose a radius cannot be had. */
bool radii(radiuskind kind, const std::vector<double> &given, const double *x, int n, int N,
           const std::string &option, std::vector<double> *eps, std::string *error,
           const std::atomic<int> *stop = nullptr);

/* The values' own rules alone, before any series is there: radii checks
 * them first, with the same messages.  A NaN value is named as
 * nanname(value) names it, when that is not null. */
bool radiusvalues(radiuskind kind, const std::vector<double> &given, const std::string &option, std::string *error,
                  const char *(*nanname)(double) = nullptr);

/* The least of the differences |x_i - x_j|, i < j < N (each the larger less
 * the smaller, rounded once, as the counts compute it), at which the share
 * of the N (N - 1) / 2 pairs within it, formed as C(1) is (2k / (N (N - 1))
 * in doubles for k pairs), reaches share: C(1) at the result is share or
 * more, and at any smaller radius less.  x (left as it is) must be finite;
 * NaN when N < 2 or share is not strictly between 0 and 1, and when the
 * stop flag, read between the pieces of the sort and between rounds, was
 * set.  Time: a sort of the points, then a few passes over them per round,
 * each round keeping about a 32nd of the distances still in question
 * (O(N log N) in all); memory: a few arrays of N.  Throws std::bad_alloc or
 * std::length_error when they do not fit. */
double pairsradius(const double *x, int N, double share, const std::atomic<int> *stop = nullptr);

#endif
