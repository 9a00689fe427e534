/* What the parts of velmora._core share: the series as the core takes it,
 * the Python names of the arguments, the watch for signals, the report as
 * a dict. */
#ifndef VELMORA_PYTHON_CONVERT_H
#define VELMORA_PYTHON_CONVERT_H

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <array>
#include <new>
#include <string>
#include <vector>

#include "../../stat/frontend.h"

namespace py = pybind11;

using pyseries = py::array_t<double, py::array::c_style | py::array::forcecast>;

/* The radius arguments' names as a call spells them, for messages. */
using radiusnames = std::array<std::string, 4>;

/* The package's default spelling of the radius arguments. */
radiusnames packagenames();

/* The values of a one-dimensional series. */
std::vector<double> values(const pyseries &x);

/* The core's names for messages; they point into radius, which must
 * outlive them. */
argnames pythonnames(const radiusnames &radius);

/* A kind's name as the core spells it, and back (ValueError for another). */
const char *kindname(radiuskind kind);
radiuskind kindof(const std::string &kind);

/* A request from run's and plan's arguments (ValueError for a kind that
 * is not one of KINDS). */
bdsrequest request(double maxdim, const std::string &kind, const std::vector<double> &given, double permutations,
                   double seed);

/* Asked from the calling thread while a run or a plan goes on (the
 * interrupted of watchedrun and watchedplan): Python's signal handlers
 * run, and a KeyboardInterrupt (or whatever a handler raises) is left set
 * for the caller to raise once the work has ended. */
bool signalled(void *);

/* Raises MemoryError with the core's message for a run of rq on n values
 * whose memory could not be had, */
[[noreturn]] void memoryerror(std::int64_t n, const bdsrequest &rq);
/* and for a run of a panel */
[[noreturn]] void memoryerror(const std::vector<panelseries> &panel, const bdsrequest &rq);

/* Runs work() without the interpreter's lock and raises what its outcome
 * says: nomemory() when the arrays could not be had, ValueError with
 * `error` (which work fills) for a refusal, the exception a signal handler
 * left set for a stop. */
template <class Work, class NoMemory> void unlocked(Work work, NoMemory nomemory, const std::string &error)
{
    bdsoutcome outcome = bdsoutcome::refused;
    bool failed = false;
    {
        py::gil_scoped_release released;
        try {
            outcome = work();
        } catch (const std::bad_alloc &) {
            failed = true;
        }
    }
    if (failed)
        nomemory();
    if (outcome == bdsoutcome::refused)
        throw py::value_error(error);
    if (outcome == bdsoutcome::stopped)
        throw py::error_already_set();
}

/* A cluster part's check and count, work() returning false with `error`
 * filled for a refusal, without the interpreter's lock. */
template <class Work> void unlockedpart(Work work, const std::string &error)
{
    bool fine;
    {
        py::gil_scoped_release released;
        fine = work();
    }
    if (!fine)
        throw py::value_error(error);
}

/* The report as a dict: the plan's fields (n, max_dim, points, kind,
 * given, eps, permutations, seed, short_series, trimmed, note), then per radius
 * 1-D arrays and per radius and m arrays of one row per radius. */
py::dict reportdict(const bdsreport &r, const argnames &names);

/* A panel's reports as one dict: size (the series), the request's fields
 * (max_dim, kind, given, permutations, seed), arrays of one entry per
 * series (n, points, lead, trail, short_series) and a list of notes, and
 * the report's arrays with a first axis of one row per series (per radius
 * (size, radii); per radius and m (size, radii, max_dim - 1)). */
py::dict panelsdict(const std::vector<bdsreport> &r, const argnames &names);

#endif
