/* velmora._core: the BDS test through the front-end core (stat/frontend.h),
 * called from Python with the interpreter lock released.  The core holds
 * every limit and message; the package's Python layer converts Python's
 * types and shapes into the numbers handed over here. */
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "../../stat/frontend.h"
#include "../../stat/sd.h"

namespace py = pybind11;

#ifndef VELMORA_VERSION
#define VELMORA_VERSION "unknown"
#endif

namespace {

py::array_t<double> table(const std::vector<double> &v, std::size_t rows)
{
    py::array_t<double> a({rows, rows ? v.size() / rows : 0});
    std::copy(v.begin(), v.end(), a.mutable_data());
    return a;
}

py::array_t<double> column(const std::vector<double> &v)
{
    py::array_t<double> a(v.size());
    std::copy(v.begin(), v.end(), a.mutable_data());
    return a;
}

using Series = py::array_t<double, py::array::c_style | py::array::forcecast>;

std::vector<double> values(const Series &x)
{
    if (x.ndim() != 1)
        throw py::value_error("the series must be one-dimensional");
    return std::vector<double>(x.data(), x.data() + x.size());
}

const char *const KINDS[] = {"eps", "sd", "pairs", "range"};

radiuskind kindof(const std::string &kind)
{
    for (int i = 0; i < 4; i++)
        if (kind == KINDS[i])
            return static_cast<radiuskind>(i);
    throw py::value_error("kind must be 'eps', 'sd', 'pairs' or 'range', not '" + kind + "'");
}

/* The report as a dict: per radius 1-D arrays, per radius and m arrays of
 * one row per radius. */
py::dict reportdict(const bdsreport &r, const argnames &names)
{
    std::size_t R = r.eps.size();
    py::dict d;
    d["n"] = r.n;
    d["max_dim"] = r.M;
    d["points"] = r.N;
    d["kind"] = KINDS[static_cast<int>(r.kind)];
    d["given"] = column(r.given);
    d["eps"] = column(r.eps);
    d["c1"] = column(r.c1);
    d["k"] = column(r.k);
    d["cm"] = table(r.cm, R);
    d["stat"] = table(r.stat, R);
    d["pvalue"] = table(r.pvalue, R);
    d["raw_stat"] = table(r.rawstat, R);
    d["std_err"] = table(r.stderror, R);
    d["perm_pvalue"] = r.permutations > 0 ? py::object(table(r.perm, R)) : py::object(py::none());
    d["permutations"] = r.permutations;
    d["seed"] = r.seed;
    d["short_series"] = r.shortseries;
    d["note"] = r.shortseries ? py::object(py::str(shortseriesnote(names))) : py::object(py::none());
    return d;
}

py::dict run(const Series &series, double maxdim, const std::string &kind, const std::vector<double> &given,
             double permutations, double seed, const std::array<std::string, 4> &radius)
{
    std::vector<double> x = values(series);
    argnames names{"x", 0, "max_dim", {radius[0].c_str(), radius[1].c_str(), radius[2].c_str(), radius[3].c_str()},
                   "permutations", "seed", "permutations=999"};
    bdsrequest rq;
    rq.maxdim = maxdim;
    rq.kind = kindof(kind);
    rq.given = given;
    rq.permutations = permutations;
    rq.seed = seed;
    bdsreport r;
    std::string error;
    bdsoutcome outcome;
    {
        py::gil_scoped_release unlocked;
        outcome = bdsreportrun(x.data(), static_cast<std::int64_t>(x.size()), rq, names, &r, &error);
    }
    if (outcome == bdsoutcome::refused)
        throw py::value_error(error);
    if (outcome == bdsoutcome::stopped)
        throw std::runtime_error("the run was stopped");
    return reportdict(r, names);
}

double sd(const Series &series)
{
    std::vector<double> x = values(series);
    if (x.size() > static_cast<std::size_t>(INT_MAX))
        throw py::value_error("the series has more than 2147483647 values");
    return samplesd(x.data(), static_cast<int>(x.size()));
}

} // namespace

PYBIND11_MODULE(_core, mod)
{
    mod.doc() = "The BDS test through the front-end core: every limit, message and number.";
    mod.attr("__version__") = VELMORA_VERSION;
    mod.def("run", &run, py::arg("x"), py::arg("max_dim"), py::arg("kind"), py::arg("given"),
            py::arg("permutations"), py::arg("seed"),
            py::arg("names") = std::array<std::string, 4>{"eps", "eps_sd", "eps_pairs", "eps_range"},
            "run(x, max_dim, kind, given, permutations, seed, names) -> dict\n\n"
            "The report of one run: kind is 'eps', 'sd', 'pairs' or 'range', given its values;\n"
            "names spells the four radius arguments for messages.  ValueError with the core's\n"
            "message for a refused request; MemoryError when the work arrays cannot be had.");
    mod.def("samplesd", &sd, py::arg("x"), "The sample standard deviation of x, divisor n - 1.");
}
