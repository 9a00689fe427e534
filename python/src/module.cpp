/* velmora._core: the BDS test through the module's own routines, called
 * from Python with the interpreter lock released.  Arguments arrive checked
 * by the package's Python layer; the checks here only keep a wrong call
 * from reaching the routines' limits. */
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "../../corr/fkc.h"
#include "../../stat/bds.h"
#include "../../stat/permute.h"
#include "../../stat/sd.h"

namespace py = pybind11;

#ifndef VELMORA_VERSION
#define VELMORA_VERSION "unknown"
#endif

namespace {

/* A workspace for one call, released however the call ends. */
struct Work {
    workspace *w = workspace_new(nullptr);
    ~Work() { workspace_free(w); }
};

/* One row per radius; stat, pvalue, cm and perm hold M - 1 columns. */
struct Results {
    std::vector<double> stat, pvalue, cm, perm, c1, k;
    int points = 0;
};

Results runall(const std::vector<double> &x, int M, const std::vector<double> &eps, int B, std::uint64_t seed)
{
    Results r;
    Work work;
    bdsout v;
    int n = static_cast<int>(x.size());
    for (double e : eps) {
        bdsrun(work.w, x.data(), n, M, e, &v);
        r.points = v.N;
        r.c1.push_back(v.c[1]);
        r.k.push_back(v.k);
        for (int m = 2; m <= M; m++) {
            r.stat.push_back(v.w[m]);
            r.pvalue.push_back(pvalue(v.w[m]));
            r.cm.push_back(v.c[m]);
        }
    }
    if (B > 0) {
        permjob job{x.data(), n, M, eps.data(), static_cast<int>(eps.size()), r.stat.data(), B, seed, 0, nullptr, {}};
        permpvalues(job, &r.perm);
    }
    return r;
}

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
    if (x.size() > INT_MAX)
        throw py::value_error("the series has more than 2147483647 values");
    return std::vector<double>(x.data(), x.data() + x.size());
}

py::tuple run(const Series &series, int M, const std::vector<double> &eps, int B, std::uint64_t seed)
{
    std::vector<double> x = values(series);
    if (M < 2 || M > 16)
        throw py::value_error("max_dim must lie between 2 and 16");
    if (x.size() < static_cast<std::size_t>(M) + 2)
        throw py::value_error("the series needs at least max_dim + 2 values");
    if (eps.empty() || B < 0)
        throw py::value_error("no radius, or a negative number of permutations");
    Results r;
    {
        py::gil_scoped_release unlocked;
        r = runall(x, M, eps, B, seed);
    }
    py::object perm = B > 0 ? py::object(table(r.perm, eps.size())) : py::object(py::none());
    return py::make_tuple(table(r.stat, eps.size()), table(r.pvalue, eps.size()), perm, column(r.c1),
                          table(r.cm, eps.size()), column(r.k), r.points);
}

double sd(const Series &series)
{
    std::vector<double> x = values(series);
    return samplesd(x.data(), static_cast<int>(x.size()));
}

} // namespace

PYBIND11_MODULE(_core, mod)
{
    mod.doc() = "The BDS test through the module's correlation integrals and statistic.";
    mod.attr("__version__") = VELMORA_VERSION;
    mod.def("run", &run, py::arg("x"), py::arg("max_dim"), py::arg("eps"), py::arg("permutations"),
            py::arg("seed"),
            "run(x, max_dim, eps, permutations, seed) -> (stat, pvalue, perm_pvalue, c1, cm, k, points)\n\n"
            "Rows per radius in eps; perm_pvalue is None without permutations.");
    mod.def("samplesd", &sd, py::arg("x"), "The sample standard deviation of x, divisor n - 1.");
}
