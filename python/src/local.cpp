/* velmora._core.run and panel: the test of one series, or of many at
 * once, on this machine, interruptible. */
#include <pybind11/stl.h>

#include <new>

#include "../../stat/run.h"
#include "convert.h"
#include "parts.h"

namespace {

// Copies the series and builds names and request under the interpreter's lock, runs the test
// without it, and makes the dict once it is held again. The names point into radius, which the
// caller keeps alive for the whole call.
py::dict run(const pyseries &series, double maxdim, const std::string &kind, const std::vector<double> &given,
             double permutations, double seed, const radiusnames &radius, bool trim)
{
    std::vector<double> x = values(series);
    argnames names = pythonnames(radius);
    bdsrequest rq = request(maxdim, kind, given, permutations, seed);
    // request does not take trim, so it has to be set before the work starts.
    rq.trim = trim;
    bdsreport r;
    std::string error;
    std::int64_t n = static_cast<std::int64_t>(x.size());
    // The callbacks capture locals by reference, which holds because unlocked returns or throws
    // only after the work has ended. The second one words the MemoryError from n and rq.
    unlocked([&] { return watchedrun(x.data(), n, rq, names, &r, &error, signalled, nullptr); },
             [&] { memoryerror(n, rq); }, error);
    return reportdict(r, names);
}

// Tests many series under one request. Each column is copied first, then described by pointer,
// length and label, and the reports come back as arrays with a row per series.
py::dict panel(const std::vector<pyseries> &columns, const std::vector<std::string> &labels, double maxdim,
               const std::string &kind, const std::vector<double> &given, double permutations, double seed,
               const radiusnames &radius, bool trim)
{
    // Labels are matched to columns by index below, so a shorter list would be read past its end.
    if (labels.size() != columns.size())
        throw py::value_error(std::to_string(columns.size()) + " series and " + std::to_string(labels.size()) +
                              " names");
    std::vector<std::vector<double>> x;
    std::vector<panelseries> series;
    for (const pyseries &c : columns)
        x.push_back(values(c));
    // The entries point into the buffers of x, so x must stay unchanged until watchedpanel has
    // returned.
    for (std::size_t s = 0; s < x.size(); s++)
        series.push_back({x[s].data(), static_cast<std::int64_t>(x[s].size()), labels[s]});
    argnames names = pythonnames(radius);
    bdsrequest rq = request(maxdim, kind, given, permutations, seed);
    rq.trim = trim;
    std::vector<bdsreport> r;
    std::string error;
    std::size_t which = 0;
    // Either the whole panel gives a dict or the call raises: a refusal or a stop yields no
    // reports for part of the series.
    unlocked([&] { return watchedpanel(series, rq, names, &r, &error, &which, signalled, nullptr); },
             [&] { memoryerror(series, rq); }, error);
    return panelsdict(r, names);
}

} // namespace

void addlocal(py::module_ &mod)
{
    // pybind11 pairs the py::arg names with run's parameters by position, so both lists must
    // change together; two swapped names of the same type would still compile.
    mod.def("run", &run, py::arg("x"), py::arg("max_dim"), py::arg("kind"), py::arg("given"),
            py::arg("permutations"), py::arg("seed"), py::arg("names") = packagenames(), py::arg("trim") = false,
            "run(x, max_dim, kind, given, permutations, seed, names, trim) -> dict\n\n"
            "The report of one run: kind is one of KINDS, given its values; names spells the\n"
            "four radius arguments for messages; trim drops the NaNs at the ends.  ValueError\n"
            "with the core's message for a refused request; MemoryError, with the core's message,\n"
            "when the work arrays cannot be had.");
    // The columns may differ in length, being a list of separate arrays and not one matrix.
    mod.def("panel", &panel, py::arg("columns"), py::arg("labels"), py::arg("max_dim"), py::arg("kind"),
            py::arg("given"), py::arg("permutations"), py::arg("seed"), py::arg("names") = packagenames(),
            py::arg("trim") = false,
            "panel(columns, labels, max_dim, kind, given, permutations, seed, names, trim) -> dict\n\n"
            "run's report for each series of columns, the series spread over the threads, as one\n"
            "dict of arrays with a row per series; labels names each series in messages.\n"
            "ValueError with the message of the first refused series; MemoryError as run's.");
}
