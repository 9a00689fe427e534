/* velmora._core.run and panel: the test of one series, or of many at
 * once, on this machine, interruptible. */
#include <pybind11/stl.h>

#include <new>

#include "../../stat/run.h"
#include "convert.h"
#include "parts.h"

namespace {

py::dict run(const pyseries &series, double maxdim, const std::string &kind, const std::vector<double> &given,
             double permutations, double seed, const radiusnames &radius, bool trim)
{
    std::vector<double> x = values(series);
    argnames names = pythonnames(radius);
    bdsrequest rq = request(maxdim, kind, given, permutations, seed);
    rq.trim = trim;
    bdsreport r;
    std::string error;
    bdsoutcome outcome = bdsoutcome::refused;
    bool nomemory = false;
    {
        py::gil_scoped_release unlocked;
        try {
            outcome = watchedrun(x.data(), static_cast<std::int64_t>(x.size()), rq, names, &r, &error, signalled,
                                 nullptr);
        } catch (const std::bad_alloc &) {
            nomemory = true;
        }
    }
    if (nomemory)
        memoryerror(static_cast<std::int64_t>(x.size()), rq);
    if (outcome == bdsoutcome::refused)
        throw py::value_error(error);
    if (outcome == bdsoutcome::stopped)
        throw py::error_already_set();
    return reportdict(r, names);
}

py::dict panel(const std::vector<pyseries> &columns, const std::vector<std::string> &labels, double maxdim,
               const std::string &kind, const std::vector<double> &given, double permutations, double seed,
               const radiusnames &radius, bool trim)
{
    if (labels.size() != columns.size())
        throw py::value_error(std::to_string(columns.size()) + " series and " + std::to_string(labels.size()) +
                              " names");
    std::vector<std::vector<double>> x;
    std::vector<panelseries> series;
    for (const pyseries &c : columns)
        x.push_back(values(c));
    for (std::size_t s = 0; s < x.size(); s++)
        series.push_back({x[s].data(), static_cast<std::int64_t>(x[s].size()), labels[s]});
    argnames names = pythonnames(radius);
    bdsrequest rq = request(maxdim, kind, given, permutations, seed);
    rq.trim = trim;
    std::vector<bdsreport> r;
    std::string error;
    std::size_t which = 0;
    bdsoutcome outcome = bdsoutcome::refused;
    bool nomemory = false;
    {
        py::gil_scoped_release unlocked;
        try {
            outcome = watchedpanel(series, rq, names, &r, &error, &which, signalled, nullptr);
        } catch (const std::bad_alloc &) {
            nomemory = true;
        }
    }
    if (nomemory)
        memoryerror(series, rq);
    if (outcome == bdsoutcome::refused)
        throw py::value_error(error);
    if (outcome == bdsoutcome::stopped)
        throw py::error_already_set();
    return panelsdict(r, names);
}

} // namespace

void addlocal(py::module_ &mod)
{
    mod.def("run", &run, py::arg("x"), py::arg("max_dim"), py::arg("kind"), py::arg("given"),
            py::arg("permutations"), py::arg("seed"), py::arg("names") = packagenames(), py::arg("trim") = false,
            "run(x, max_dim, kind, given, permutations, seed, names, trim) -> dict\n\n"
            "The report of one run: kind is one of KINDS, given its values; names spells the\n"
            "four radius arguments for messages; trim drops the NaNs at the ends.  ValueError\n"
            "with the core's message for a refused request; MemoryError, with the core's message,\n"
            "when the work arrays cannot be had.");
    mod.def("panel", &panel, py::arg("columns"), py::arg("labels"), py::arg("max_dim"), py::arg("kind"),
            py::arg("given"), py::arg("permutations"), py::arg("seed"), py::arg("names") = packagenames(),
            py::arg("trim") = false,
            "panel(columns, labels, max_dim, kind, given, permutations, seed, names, trim) -> dict\n\n"
            "run's report for each series of columns, the series spread over the threads, as one\n"
            "dict of arrays with a row per series; labels names each series in messages.  ValueError with the message of the first refused\n"
            "series; MemoryError as run's.");
}
