/* The rules of each kind of radius and the messages that refuse one. */
#include "radius.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <stdexcept>

#include "sd.h"
#include "shortest.h"

namespace {

/* "" when the value is fine for its kind, else what it is not */
std::string misfit(radiuskind kind, double v)
{
    switch (kind) {
    case radiuskind::eps:
        return std::isfinite(v) && v >= 0 ? "" : " is not a radius (a finite number of zero or more)";
    case radiuskind::sd:
        return std::isfinite(v) && v >= 0 ? ""
                                          : " is not a multiple of the standard deviation (a finite number of zero or more)";
    case radiuskind::pairs:
        return v > 0 && v < 1 ? "" : " is not a share of pairs (a number between 0 and 1)";
    case radiuskind::range:
        return std::isfinite(v) && v > 0 ? "" : " is not a fraction of the range (a finite number above 0)";
    }
    return " is not a radius";
}

/* The largest value less the smallest. */
double range(const double *x, int n)
{
    auto [lo, hi] = std::minmax_element(x, x + n);
    return *hi - *lo;
}

/* The radius for one value v, fine for its kind, and the scale (standard
 * deviation or range) where it has one; NaN when stopped.  Memory that
 * runs out is std::bad_alloc, as everywhere else in a run. */
double one(radiuskind kind, double v, const double *x, int N, double scale, const std::atomic<int> *stop)
{
    switch (kind) {
    case radiuskind::eps:
        return v;
    case radiuskind::pairs:
        try {
            return pairsradius(x, N, v, stop);
        } catch (const std::length_error &) { /* more than a vector may hold */
            throw std::bad_alloc();
        }
    case radiuskind::sd:
    case radiuskind::range:
        break;
    }
    return v * scale;
}

/* Why the value v gives no radius e. */
std::string refusal(radiuskind kind, const std::string &given, double scale, double e)
{
    const char *rule = ", not a radius (a finite number of zero or more)";
    if (kind == radiuskind::sd)
        return given + " times the standard deviation " + shortest(scale) + " is " + shortest(e) + rule;
    if (kind == radiuskind::range && !std::isfinite(scale))
        return given + ": the range of the series, max - min, is " + shortest(scale) + ", not a finite number";
    if (kind == radiuskind::range)
        return given + " times the range " + shortest(scale) + " of the series is " + shortest(e) + rule;
    return given + " is reached at the distance " + shortest(e) + " between two points" + rule;
}

} // namespace

bool radiusvalues(radiuskind kind, const std::vector<double> &given, const std::string &option, std::string *error,
                  const char *(*nanname)(double))
{
    std::string why = given.empty() ? option + " has no values (it wants a list of one or more)" : "";
    for (size_t i = 0; i < given.size() && why.empty(); i++) {
        std::string what = misfit(kind, given[i]);
        const char *own = std::isnan(given[i]) && nanname ? nanname(given[i]) : nullptr;
        why = what.empty() ? "" : option + " " + (own ? std::string(own) : shortest(given[i])) + what;
    }
    if (why.empty())
        return true;
    *error = why;
    return false;
}

bool radii(radiuskind kind, const std::vector<double> &given, const double *x, int n, int N,
           const std::string &option, std::vector<double> *eps, std::string *error, const std::atomic<int> *stop)
{
    if (!radiusvalues(kind, given, option, error))
        return false;
    double scale = kind == radiuskind::sd ? samplesd(x, n) : kind == radiuskind::range ? range(x, n) : 0;
    std::vector<double> out;
    for (double v : given) {
        double e = one(kind, v, x, N, scale, stop);
        if (stop && stop->load()) {
            error->clear();
            return false;
        }
        if (!std::isfinite(e)) {
            *error = refusal(kind, option + " " + shortest(v), scale, e);
            return false;
        }
        out.push_back(e == 0 ? 0 : e); /* -0 becomes 0 */
    }
    eps->swap(out);
    return true;
}
