/* velmora._core: the BDS test through the front-end core (stat/frontend.h),
 * called from Python with the interpreter lock released.  The core holds
 * the limits, defaults and spellings, which the module offers as
 * constants, and the rules of a run with their messages; the package's
 * Python layer converts Python's types and shapes into the numbers handed
 * over here.  This file: the module, its constants and the conversions
 * its parts share. */
#include <algorithm>

#include <pybind11/stl.h>

#include "binding.h"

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

} // namespace

Radiusnames packagenames()
{
    return {PACKAGERADIUS[0], PACKAGERADIUS[1], PACKAGERADIUS[2], PACKAGERADIUS[3]};
}

std::vector<double> values(const Series &x)
{
    if (x.ndim() != 1)
        throw py::value_error("the series must be one-dimensional");
    return std::vector<double>(x.data(), x.data() + x.size());
}

argnames pythonnames(const Radiusnames &radius)
{
    return argnames{"x", 0, "max_dim", {radius[0].c_str(), radius[1].c_str(), radius[2].c_str(), radius[3].c_str()},
                    "permutations", "seed", "permutations=999", "missing=\"trim\""};
}

const char *kindname(radiuskind kind)
{
    return KINDNAMES[static_cast<int>(kind)];
}

radiuskind kindof(const std::string &kind)
{
    for (int i = 0; i < 4; i++)
        if (kind == KINDNAMES[i])
            return static_cast<radiuskind>(i);
    throw py::value_error(std::string("kind must be '") + KINDNAMES[0] + "', '" + KINDNAMES[1] + "', '" + KINDNAMES[2] +
                          "' or '" + KINDNAMES[3] + "', not '" + kind + "'");
}

bdsrequest request(double maxdim, const std::string &kind, const std::vector<double> &given, double permutations,
                   double seed)
{
    bdsrequest rq;
    rq.maxdim = maxdim;
    rq.kind = kindof(kind);
    rq.given = given;
    rq.permutations = permutations;
    rq.seed = seed;
    return rq;
}

bool signalled(void *)
{
    py::gil_scoped_acquire locked;
    return PyErr_CheckSignals() != 0;
}

/* How a Python user asks for one thread. */
static const char *const ONETHREAD = "VELMORA_THREADS=1";

[[noreturn]] static void memoryerror(const std::string &message)
{
    PyErr_SetString(PyExc_MemoryError, message.c_str());
    throw py::error_already_set();
}

void memoryerror(std::int64_t n, const bdsrequest &rq)
{
    memoryerror(nomemory(n, rq, ONETHREAD));
}

void memoryerror(const std::vector<panelseries> &panel, const bdsrequest &rq)
{
    memoryerror(nomemory(panel, rq, ONETHREAD));
}

py::dict reportdict(const bdsreport &r, const argnames &names)
{
    std::size_t R = r.eps.size();
    py::dict d;
    d["n"] = r.n;
    d["max_dim"] = r.M;
    d["points"] = r.N;
    d["kind"] = kindname(r.kind);
    d["given"] = column(r.given);
    d["eps"] = column(r.eps);
    d["permutations"] = r.permutations;
    d["seed"] = r.seed;
    d["short_series"] = r.shortseries;
    d["trimmed"] = py::make_tuple(r.lead, r.trail);
    d["note"] = r.shortseries ? py::object(py::str(shortseriesnote(names))) : py::object(py::none());
    d["c1"] = column(r.c1);
    d["k"] = column(r.k);
    d["cm"] = table(r.cm, R);
    d["stat"] = table(r.stat, R);
    d["pvalue"] = table(r.pvalue, R);
    d["raw_stat"] = table(r.rawstat, R);
    d["std_err"] = table(r.stderror, R);
    d["perm_pvalue"] = r.perm.empty() ? py::object(py::none()) : py::object(table(r.perm, R));
    return d;
}

namespace {

/* One value of each report, as an array of one entry per series. */
template <typename T, typename F> py::array_t<T> each(const std::vector<bdsreport> &r, F field)
{
    py::array_t<T> a(r.size());
    for (std::size_t s = 0; s < r.size(); s++)
        a.mutable_data()[s] = static_cast<T>(field(r[s]));
    return a;
}

/* A field of every report (the same length in each), one row per
 * series, each row shaped as `inner`. */
py::array_t<double> stack(const std::vector<bdsreport> &r, std::vector<double> bdsreport::*field,
                          std::vector<py::ssize_t> inner)
{
    inner.insert(inner.begin(), static_cast<py::ssize_t>(r.size()));
    py::array_t<double> a(inner);
    double *at = a.mutable_data();
    for (const bdsreport &one : r)
        at = std::copy((one.*field).begin(), (one.*field).end(), at);
    return a;
}

} // namespace

py::dict panelsdict(const std::vector<bdsreport> &r, const argnames &names)
{
    py::dict d;
    d["size"] = r.size();
    if (r.empty())
        return d;
    const bdsreport &first = r[0];
    py::ssize_t R = static_cast<py::ssize_t>(first.eps.size()), cells = first.M - 1;
    d["max_dim"] = first.M;
    d["kind"] = kindname(first.kind);
    d["given"] = column(first.given);
    d["permutations"] = first.permutations;
    d["seed"] = first.seed;
    d["n"] = each<std::int64_t>(r, [](const bdsreport &v) { return v.n; });
    d["points"] = each<std::int64_t>(r, [](const bdsreport &v) { return v.N; });
    d["lead"] = each<std::int64_t>(r, [](const bdsreport &v) { return v.lead; });
    d["trail"] = each<std::int64_t>(r, [](const bdsreport &v) { return v.trail; });
    d["short_series"] = each<bool>(r, [](const bdsreport &v) { return v.shortseries; });
    py::list notes;
    for (const bdsreport &v : r)
        notes.append(v.shortseries ? py::object(py::str(shortseriesnote(names))) : py::object(py::none()));
    d["note"] = notes;
    using Field = std::pair<const char *, std::vector<double> bdsreport::*>;
    for (auto [key, field] : {Field{"eps", &bdsreport::eps}, Field{"c1", &bdsreport::c1}, Field{"k", &bdsreport::k}})
        d[key] = stack(r, field, {R});
    for (auto [key, field] : {Field{"cm", &bdsreport::cm}, Field{"stat", &bdsreport::stat},
                              Field{"pvalue", &bdsreport::pvalue}, Field{"raw_stat", &bdsreport::rawstat},
                              Field{"std_err", &bdsreport::stderror}})
        d[key] = stack(r, field, {R, cells});
    d["perm_pvalue"] =
        first.perm.empty() ? py::object(py::none()) : py::object(stack(r, &bdsreport::perm, {R, cells}));
    return d;
}

void addfacts(py::module_ &mod)
{
    mod.attr("MIN_DIM") = MINDIMENSION;
    mod.attr("MAX_DIM") = MAXDIM;
    mod.attr("MAX_VALUES") = MAXVALUES;
    mod.attr("MAX_LINE") = MAXLINE;
    mod.attr("MAX_PERMUTATIONS") = static_cast<std::int64_t>(MAXPERMUTATIONS);
    mod.attr("MAX_SEED") = static_cast<std::int64_t>(MAXSEED);
    mod.attr("MAX_CALLS") = static_cast<std::int64_t>(MAXCALLS);
    mod.attr("SHORT_POINTS") = SHORTPOINTS;
    mod.attr("BYTES_PER_POINT") = BYTESPERPOINT;
    kernelfacts k = kernelsets();
    mod.attr("KERNELS") = k.inuse;
    mod.attr("KERNEL_SETS") = py::str(k.runs).attr("split")(", ");
    mod.attr("KERNELS_NOTE") = k.note;
    mod.attr("DEFAULT_MAX_DIM") = DEFAULTMAXDIM;
    mod.attr("DEFAULT_KIND") = kindname(DEFAULTKIND);
    mod.attr("DEFAULT_SD") = DEFAULTSD;
    mod.attr("DEFAULT_SEED") = DEFAULTSEED;
    mod.attr("KINDS") = py::make_tuple(KINDNAMES[0], KINDNAMES[1], KINDNAMES[2], KINDNAMES[3]);
    mod.attr("RADIUS_NAMES") = py::make_tuple(PACKAGERADIUS[0], PACKAGERADIUS[1], PACKAGERADIUS[2], PACKAGERADIUS[3]);
    mod.def(
        "radius_kind",
        [](const std::array<bool, 4> &given, const Radiusnames &radius) {
            bool chosen[4] = {given[0], given[1], given[2], given[3]};
            radiuskind kind;
            std::string error;
            if (!radiuschoice(chosen, pythonnames(radius), &kind, &error))
                throw py::value_error(error);
            return kindname(kind);
        },
        py::arg("given"), py::arg("names") = packagenames(),
        "radius_kind(given, names) -> the kind of the one radius argument given\n\n"
        "given: for each of the four radius arguments whether it was given; the default kind\n"
        "when none is.  ValueError with the core's message for two or more.");
    mod.def("threads", &runthreads, "The threads a call may use: every processor, capped by VELMORA_THREADS.");
}

PYBIND11_MODULE(_core, mod)
{
    mod.doc() = "The BDS test through the front-end core: every limit, default, message and number.";
    mod.attr("__version__") = VELMORA_VERSION;
    addfacts(mod);
    addlocal(mod);
    addcluster(mod);
}
