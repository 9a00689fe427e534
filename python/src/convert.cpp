/* The conversions that velmora._core's parts share: a series into the
 * core's values, the request and the names of its arguments, the watch
 * for signals, the memory error, and the reports as dicts. */
#include "convert.h"

#include <algorithm>

#include <pybind11/stl.h>

namespace {

// Copies values stored row after row into an array of its own: six values with rows = 2 become 2
// by 3. The size must be a multiple of rows, since the copy writes all of v; rows = 0 gives a 0 by
// 0 array without dividing by zero.
py::array_t<double> table(const std::vector<double> &v, std::size_t rows)
{
    py::array_t<double> a({rows, rows ? v.size() / rows : 0});
    std::copy(v.begin(), v.end(), a.mutable_data());
    return a;
}

// The array owns a copy, so it stays valid after the report it came from is gone.
py::array_t<double> column(const std::vector<double> &v)
{
    py::array_t<double> a(v.size());
    std::copy(v.begin(), v.end(), a.mutable_data());
    return a;
}

} // namespace

radiusnames packagenames()
{
    radiusnames r;
    std::copy(PACKAGERADIUS, PACKAGERADIUS + 4, r.begin());
    return r;
}

// Copies the series so that the work can go on without the interpreter's lock while Python code
// changes the array. The plain pointer range relies on pyseries being C-contiguous doubles, which
// its flags have pybind11 ensure by converting other input.
std::vector<double> values(const pyseries &x)
{
    if (x.ndim() != 1)
        throw py::value_error("the series must be one-dimensional");
    return std::vector<double>(x.data(), x.data() + x.size());
}

argnames pythonnames(const radiusnames &radius)
{
    const char *spelled[4];
    for (int k = 0; k < 4; k++)
        spelled[k] = radius[k].c_str();
    return frontnames("x", 0, "max_dim", "permutations", "seed", "permutations=999", "missing=\"trim\"", spelled);
}

// The enumerator is the index into KINDNAMES, so the two must keep the same order.
const char *kindname(radiuskind kind)
{
    return KINDNAMES[static_cast<int>(kind)];
}

// DEFAULTKIND only gives k a first value; an unknown name raises ValueError and does not fall back
// to it.
radiuskind kindof(const std::string &kind)
{
    radiuskind k = DEFAULTKIND;
    if (!kindnamed(kind, &k))
        throw py::value_error("kind must be " + kindchoices("'") + ", not '" + kind + "'");
    return k;
}

// Leaves trim as bdsrequest sets it; run, panel and plan assign it afterwards. Limits on the
// numbers are not checked here, only the kind.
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

// The work runs with the lock released, so it is taken here before Python is touched. On true the
// exception stays set in this thread, where unlocked picks it up through error_already_set; the
// call must therefore come from the thread that started the work.
bool signalled(void *)
{
    py::gil_scoped_acquire locked;
    return PyErr_CheckSignals() != 0;
}

/* How a Python user asks for one thread. */
static const char *const ONETHREAD = "VELMORA_THREADS=1";

[[noreturn]] static void memoryerror(const std::string &message)
{
    // Needs the interpreter's lock, which is why unlocked only notes a failed allocation and calls
    // this after its release has ended.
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
    // The per-radius tables get one row per radius from this, with the number of columns following
    // from their length.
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
    // Both branches are wrapped in py::object because the conditional needs one common type for a
    // string and None.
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
    // Puts the series axis in front: for 3 series, an inner shape of 2 radii by 4 dimensions
    // becomes 3 by 2 by 4.
    inner.insert(inner.begin(), static_cast<py::ssize_t>(r.size()));
    py::array_t<double> a(inner);
    // The write position runs on from one report to the next, so a report of another length would
    // shift the rows after it or write past the end.
    double *at = a.mutable_data();
    for (const bdsreport &one : r)
        at = std::copy((one.*field).begin(), (one.*field).end(), at);
    return a;
}

} // namespace

// Fields of the request are taken from the first report, since one request served the whole panel;
// what can differ by series, such as n and the trimmed ends, gets an entry for each.
py::dict panelsdict(const std::vector<bdsreport> &r, const argnames &names)
{
    py::dict d;
    d["size"] = r.size();
    // An empty panel gives a dict with size alone, and has to leave before r[0] is read.
    if (r.empty())
        return d;
    const bdsreport &first = r[0];
    // One cell per dimension from 2 to M, so a max_dim of 5 gives 4 columns.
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
    using keyed = std::pair<const char *, std::vector<double> bdsreport::*>;
    // The radii are stacked per series although given is stored once, because the same given
    // values can mean different radii in different series.
    for (auto [key, field] : {keyed{"eps", &bdsreport::eps}, keyed{"c1", &bdsreport::c1}, keyed{"k", &bdsreport::k}})
        d[key] = stack(r, field, {R});
    for (auto [key, field] : {keyed{"cm", &bdsreport::cm}, keyed{"stat", &bdsreport::stat},
                              keyed{"pvalue", &bdsreport::pvalue}, keyed{"raw_stat", &bdsreport::rawstat},
                              keyed{"std_err", &bdsreport::stderror}})
        d[key] = stack(r, field, {R, cells});
    // The first report decides for the panel whether there are permutation p-values: stack needs
    // the field at the same length in each report.
    d["perm_pvalue"] =
        first.perm.empty() ? py::object(py::none()) : py::object(stack(r, &bdsreport::perm, {R, cells}));
    return d;
}
