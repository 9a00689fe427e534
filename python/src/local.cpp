/* velmora._core.run: one test on this machine, interruptible. */
#include <pybind11/stl.h>

#include <new>

#include "binding.h"

namespace {

py::dict run(const Series &series, double maxdim, const std::string &kind, const std::vector<double> &given,
             double permutations, double seed, const Radiusnames &radius)
{
    std::vector<double> x = values(series);
    argnames names = pythonnames(radius);
    bdsrequest rq = request(maxdim, kind, given, permutations, seed);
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

} // namespace

void addlocal(py::module_ &mod)
{
    mod.def("run", &run, py::arg("x"), py::arg("max_dim"), py::arg("kind"), py::arg("given"),
            py::arg("permutations"), py::arg("seed"), py::arg("names") = packagenames(),
            "run(x, max_dim, kind, given, permutations, seed, names) -> dict\n\n"
            "The report of one run: kind is one of KINDS, given its values; names spells the\n"
            "four radius arguments for messages.  ValueError with the core's message for a\n"
            "refused request; MemoryError, with the core's message, when the work arrays cannot\n"
            "be had.");
}
