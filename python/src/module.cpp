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
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "../../corr/fkc.h"
#include "../../stat/bds.h"
#include "../../stat/frontend.h"
#include "../../stat/permute.h"
#include "../../stat/sd.h"
#include "../../stat/watch.h"

namespace py = pybind11;

#ifndef VELMORA_VERSION
// Used when the build does not define a version; it becomes the module's __version__.
#define VELMORA_VERSION "unknown"
#endif

namespace {

// Turns values stored row after row into a matrix: eight values with rows = 2 become 2 by 4. The
// size must be a multiple of rows, as the copy writes all of v. With no rows the shape is 0 by 0
// and nothing is divided by zero.
py::array_t<double> table(const std::vector<double> &v, std::size_t rows)
{
    py::array_t<double> a({rows, rows ? v.size() / rows : 0});
    std::copy(v.begin(), v.end(), a.mutable_data());
    return a;
}

// Copies into memory that the array owns, so the result does not depend on the report's lifetime.
py::array_t<double> column(const std::vector<double> &v)
{
    py::array_t<double> a(v.size());
    std::copy(v.begin(), v.end(), a.mutable_data());
    return a;
}

using Series = py::array_t<double, py::array::c_style | py::array::forcecast>;

// Takes a copy while the interpreter's lock is held, so that the functions below can release it
// without Python code changing the numbers under them. Series asks pybind11 for contiguous
// doubles, which makes the pointer range valid; a scalar, with no dimension, is refused like a
// matrix.
std::vector<double> values(const Series &x)
{
    if (x.ndim() != 1)
        throw py::value_error("the series must be one-dimensional");
    return std::vector<double>(x.data(), x.data() + x.size());
}

// The order must be that of radiuskind's enumerators: kindof casts an index of this table to the
// enum, and plandict goes the other way.
const char *const KINDS[] = {"eps", "sd", "pairs", "range"};

// The match is exact, case included. The message spells the kinds out, so it and the loop's bound
// must follow a change to KINDS.
radiuskind kindof(const std::string &kind)
{
    for (int i = 0; i < 4; i++)
        if (kind == KINDS[i])
            return static_cast<radiuskind>(i);
    throw py::value_error("kind must be 'eps', 'sd', 'pairs' or 'range', not '" + kind + "'");
}

/* The fields of a run that need no counting: n, max_dim, points, kind,
 * given, eps, permutations, seed, short_series and note. */
py::dict plandict(const bdsreport &r, const argnames &names)
{
    // Shared by plan and reportdict, so a plan and a run give these fields under the same keys.
    py::dict d;
    d["n"] = r.n;
    d["max_dim"] = r.M;
    d["points"] = r.N;
    d["kind"] = KINDS[static_cast<int>(r.kind)];
    d["given"] = column(r.given);
    d["eps"] = column(r.eps);
    d["permutations"] = r.permutations;
    d["seed"] = r.seed;
    d["short_series"] = r.shortseries;
    // Each branch is made a py::object since a string and None have no common type for the
    // conditional.
    d["note"] = r.shortseries ? py::object(py::str(shortseriesnote(names))) : py::object(py::none());
    return d;
}

/* The report as a dict: the plan's fields, then per radius 1-D arrays and
 * per radius and m arrays of one row per radius. */
py::dict reportdict(const bdsreport &r, const argnames &names)
{
    // The number of radii, which sets the rows of each table below.
    std::size_t R = r.eps.size();
    py::dict d = plandict(r, names);
    d["c1"] = column(r.c1);
    d["k"] = column(r.k);
    d["cm"] = table(r.cm, R);
    d["stat"] = table(r.stat, R);
    d["pvalue"] = table(r.pvalue, R);
    d["raw_stat"] = table(r.rawstat, R);
    d["std_err"] = table(r.stderror, R);
    // Without reorderings the key is still there, with None, so callers can read it without
    // testing for it.
    d["perm_pvalue"] = r.permutations > 0 ? py::object(table(r.perm, R)) : py::object(py::none());
    return d;
}

using Radiusnames = std::array<std::string, 4>;

// The pointers go into radius's strings, so the array must outlive the names. run and plan meet
// this by using them only within the call that holds radius.
argnames pythonnames(const Radiusnames &radius)
{
    return argnames{"x", 0, "max_dim", {radius[0].c_str(), radius[1].c_str(), radius[2].c_str(), radius[3].c_str()},
                    "permutations", "seed", "permutations=999"};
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

/* Asked from the calling thread while a run goes on: Python's signal
 * handlers run, and a KeyboardInterrupt (or whatever a handler raises) is
 * left set for the caller to raise once the run has ended. */
bool signalled(void *)
{
    // Called while run has released the lock, so it must be taken before Python's signal functions
    // are used.
    py::gil_scoped_acquire locked;
    return PyErr_CheckSignals() != 0;
}

// Copies the input, runs the core without the interpreter's lock and turns the outcome into a dict
// or an exception. The core gets signalled as its callback, so a Ctrl-C can end a long run.
py::dict run(const Series &series, double maxdim, const std::string &kind, const std::vector<double> &given,
             double permutations, double seed, const Radiusnames &radius)
{
    std::vector<double> x = values(series);
    argnames names = pythonnames(radius);
    bdsrequest rq = request(maxdim, kind, given, permutations, seed);
    bdsreport r;
    std::string error;
    bdsoutcome outcome;
    {
        // Released for this block only: the lock is back before error_already_set reads the
        // pending exception and before the dict is built. Nothing inside may touch a Python
        // object.
        py::gil_scoped_release unlocked;
        outcome = watchedrun(x.data(), static_cast<std::int64_t>(x.size()), rq, names, &r, &error, signalled,
                             nullptr);
    }
    if (outcome == bdsoutcome::refused)
        throw py::value_error(error);
    // signalled has left the exception set, and error_already_set carries that same one to the
    // caller.
    if (outcome == bdsoutcome::stopped)
        throw py::error_already_set();
    return reportdict(r, names);
}

/* The checks and radii of a run without the run, for the cluster front
 * end: the report's fields that need no counting. */
py::dict plan(const Series &series, double maxdim, const std::string &kind, const std::vector<double> &given,
              double permutations, double seed, const Radiusnames &radius)
{
    std::vector<double> x = values(series);
    argnames names = pythonnames(radius);
    bdsreport r;
    std::string error;
    bool fine;
    {
        py::gil_scoped_release unlocked;
        // The request is built within the block, so an unknown kind throws from here; unwinding
        // takes the lock back before pybind11 makes the ValueError.
        fine = bdsplan(x.data(), static_cast<std::int64_t>(x.size()), request(maxdim, kind, given, permutations, seed),
                       names, &r, &error);
    }
    if (!fine)
        throw py::value_error(error);
    return plandict(r, names);
}

// samplesd takes its length as an int, so a longer series is refused before the cast could change
// its length.
double sd(const Series &series)
{
    std::vector<double> x = values(series);
    if (x.size() > static_cast<std::size_t>(INT_MAX))
        throw py::value_error("the series has more than 2147483647 values");
    return samplesd(x.data(), static_cast<int>(x.size()));
}

/* The parts of one test that velmora.distributed spreads over a cluster:
 * the counts of a range of rows of the pair triangle, the sums of the
 * sorted series, the test from the counts added up, and the hit counts
 * of a run of reorderings.  Each call has a workspace of its own. */

/* The settings of a workspace of at most `threads` threads (0: every
 * processor). */
fkcsettings capped(int threads)
{
    // The braces zero the other settings, so only the number of threads is chosen here.
    fkcsettings set{};
    set.threads = threads;
    return set;
}

// The checks that rowcounts, sums and permcounts share, made before the lock is released and
// before lengths and dimensions are used as array bounds.
void checkpart(const std::vector<double> &x, int M, double eps, int threads)
{
    if (M < 2 || M > 16)
        throw py::value_error("max_dim must lie between 2 and 16");
    // Leaves at least three points, as fromcounts asks: with n = M + 2, N = n - M + 1 = 3.
    if (x.size() < static_cast<std::size_t>(M) + 2)
        throw py::value_error("the series needs at least max_dim + 2 values");
    // Written as a negation so that a NaN, for which each comparison is false, is refused too.
    if (!(eps >= 0) || !std::isfinite(eps))
        throw py::value_error("the radius must be finite and zero or more");
    if (threads < 0)
        throw py::value_error("a negative number of threads");
}

// Counts the close pairs whose first row lies in r0 to r1 - 1. Results of ranges that cover the
// rows once can be added entry by entry, and the totals are what fromcounts takes as t.
std::vector<std::int64_t> rowcounts(const Series &series, int M, double eps, int r0, int r1, int threads)
{
    std::vector<double> x = values(series);
    checkpart(x, M, eps, threads);
    // N is the number of points of dimension M: 100 values with M = 5 give 96.
    int n = static_cast<int>(x.size()), N = n - M + 1;
    // Equal bounds are allowed and stand for a range without rows.
    if (r0 < 0 || r0 > r1 || r1 > N)
        throw py::value_error("the rows must satisfy 0 <= r0 <= r1 <= n - max_dim + 1");
    // Indexed by dimension, so entry 0 is left out of the result and the list starts with t(1).
    std::int64_t t[MAXDIM + 1] = {};
    {
        py::gil_scoped_release unlocked;
        // A workspace made inside the call lets several Python threads count at once without
        // sharing one; it is gone before the lock is taken back.
        ownedwork work(capped(threads));
        fkcrows(work.w, x.data(), n, M, M - 1, eps, r0, r1, t);
    }
    return std::vector<std::int64_t>(t + 1, t + M + 1);
}

// Computes the sums over the whole series at one radius. They are needed once per radius and are
// not to be added up over row ranges.
py::tuple sums(const Series &series, int M, double eps)
{
    std::vector<double> x = values(series);
    // There is no threads argument here, so 0 is passed just to meet the check; the workspace
    // itself is capped at one thread.
    checkpart(x, M, eps, 0);
    fkccounts c;
    {
        py::gil_scoped_release unlocked;
        ownedwork work(capped(1));
        fkccount(work.w, x.data(), static_cast<int>(x.size()), 1, M - 1, eps, &c);
    }
    // S2 goes out both as a double and as two 64-bit words, in the order in which fromcounts takes
    // them back.
    return py::make_tuple(c.N, c.s1, c.s2, c.s2lo, c.s2hi);
}

// Makes the test at one radius from the result of sums and the pair counts added over the row
// ranges. It needs no series, so the caller must pass counts and sums of the same series, radius
// and max_dim.
py::tuple fromcounts(int N, std::int64_t s1, double s2, std::uint64_t s2lo, std::uint64_t s2hi,
                     const std::vector<std::int64_t> &t, int M)
{
    // Besides the range of M, this keeps the copy into c.t and the loop over m within the counts
    // given.
    if (M < 2 || M > 16 || t.size() != static_cast<std::size_t>(M))
        throw py::value_error("max_dim must lie between 2 and 16, with one count per dimension");
    // S1 counts each close pair in both orders and each point with itself, so S1 = N + 2 t(1).
    // With N = 4 and t(1) = 3, S1 is 10 and (10 - 4) / 2 gives 3 again. A row range left out or
    // added twice shows up here if it holds close pairs.
    if (N < 3 || s1 < N || t[0] != (s1 - N) / 2)
        throw py::value_error("the pair counts do not cover the triangle once: t[1] differs from (S1 - N) / 2");
    fkccounts c{};
    c.N = N;
    c.maxm = M;
    c.s1 = s1;
    c.s2 = s2;
    c.s2lo = s2lo;
    c.s2hi = s2hi;
    // t[0] is t(1), while c.t is indexed by dimension, hence the shift by one.
    std::copy(t.begin(), t.end(), c.t + 1);
    bdsout v;
    bdsfromcounts(&c, M, &v);
    std::vector<double> stat, p, cm, raw, se;
    // The statistics begin at dimension 2, so each list has M - 1 entries with m at index m - 2;
    // the value for dimension 1 is returned apart, as c1.
    for (int m = 2; m <= M; m++) {
        stat.push_back(v.w[m]);
        p.push_back(pvalue(v.w[m]));
        cm.push_back(v.c[m]);
        raw.push_back(v.raw[m]);
        se.push_back(v.se[m]);
    }
    return py::make_tuple(stat, p, v.c[1], cm, v.k, raw, se);
}

// Counts, for a block of reorderings, how often each W is reached. Blocks that together cover each
// reordering once can be added entry by entry and passed to permfromcounts with the total number
// of reorderings.
std::vector<std::int64_t> permcounts(const Series &series, int M, const std::vector<double> &eps,
                                     const std::vector<double> &w, std::uint64_t seed, std::int64_t first,
                                     std::int64_t count, int threads)
{
    std::vector<double> x = values(series);
    // With no radius this loop checks nothing, and the test for an empty eps that follows refuses
    // the call.
    for (double e : eps)
        checkpart(x, M, e, threads);
    // w holds M - 1 values for each radius: two radii with M = 5 need eight.
    if (eps.empty() || w.size() != eps.size() * static_cast<std::size_t>(M - 1))
        throw py::value_error("one W per radius and dimension");
    // Compares first with INT_MAX - count because first + count could itself overflow; count is
    // known to be at least 1 by then.
    if (first < 0 || count < 1 || first > INT_MAX - count)
        throw py::value_error("the reorderings must satisfy 0 <= first, 1 <= count, first + count <= 2147483647");
    int n = static_cast<int>(x.size());
    std::vector<std::int64_t> hits;
    {
        py::gil_scoped_release unlocked;
        // Has to come before the job: the reorderings before first are gone through here, and
        // permhits starts from the value returned. x is this call's own copy, so the caller's
        // array keeps its order.
        std::uint64_t at = reorder(x.data(), n, seed, 0, first);
        // The job holds plain pointers into x, eps and w, which must stay in place until permhits
        // returns.
        permjob job{x.data(), n, M, eps.data(), static_cast<int>(eps.size()), w.data(), count, seed, threads,
                    nullptr, {}};
        permhits(job, at, &hits);
    }
    return hits;
}

// Turns added-up hit counts into p-values, one per W in the order of w. B must be the number of
// reorderings over all the blocks, not that of one block.
std::vector<double> permfromcounts(const std::vector<std::int64_t> &hits, std::int64_t B,
                                   const std::vector<double> &w)
{
    if (hits.size() != w.size() || B < 1)
        throw py::value_error("one count per W, over one reordering or more");
    std::vector<double> p;
    for (std::size_t c = 0; c < hits.size(); c++)
        p.push_back(permp(hits[c], B, w[c]));
    return p;
}

} // namespace

// The name given here must be the name the module is imported by, since Python looks for an init
// function made from it.
PYBIND11_MODULE(_core, mod)
{
    mod.doc() = "The BDS test through the front-end core: every limit, message and number.";
    mod.attr("__version__") = VELMORA_VERSION;
    // The py::arg names go with run's parameters by position, so a parameter added or moved there
    // must be added or moved here. The default names are converted once, when the module loads.
    mod.def("run", &run, py::arg("x"), py::arg("max_dim"), py::arg("kind"), py::arg("given"),
            py::arg("permutations"), py::arg("seed"),
            py::arg("names") = std::array<std::string, 4>{"eps", "eps_sd", "eps_pairs", "eps_range"},
            "run(x, max_dim, kind, given, permutations, seed, names) -> dict\n\n"
            "The report of one run: kind is 'eps', 'sd', 'pairs' or 'range', given its values;\n"
            "names spells the four radius arguments for messages.  ValueError with the core's\n"
            "message for a refused request; MemoryError when the work arrays cannot be had.");
    mod.def("plan", &plan, py::arg("x"), py::arg("max_dim"), py::arg("kind"), py::arg("given"),
            py::arg("permutations"), py::arg("seed"),
            py::arg("names") = std::array<std::string, 4>{"eps", "eps_sd", "eps_pairs", "eps_range"},
            "plan(x, max_dim, kind, given, permutations, seed, names) -> dict\n\n"
            "run's checks and radii without the run: n, max_dim, points, kind, given, eps,\n"
            "permutations, seed, short_series, note.  ValueError as run.");
    mod.def("samplesd", &sd, py::arg("x"), "The sample standard deviation of x, divisor n - 1.");
    // A lambda, because the core's function takes a pointer that Python has no use for.
    mod.def("threads", []() { return fkcthreads(nullptr); },
            "The threads a call may use: every processor, capped by VELMORA_THREADS.");
    // The default of 0 threads means every processor, as in capped; a caller that places several
    // parts on one machine can pass a smaller number.
    mod.def("rowcounts", &rowcounts, py::arg("x"), py::arg("max_dim"), py::arg("eps"), py::arg("r0"),
            py::arg("r1"), py::arg("threads") = 0,
            "rowcounts(x, max_dim, eps, r0, r1, threads=0) -> [t(1), ..., t(max_dim)]\n\n"
            "The close pairs (i, j), r0 <= i < r1, i < j < N, of each dimension; N = n - max_dim + 1.");
    mod.def("sums", &sums, py::arg("x"), py::arg("max_dim"), py::arg("eps"),
            "sums(x, max_dim, eps) -> (N, S1, S2, S2 low word, S2 high word)");
    // The first five arguments are in the order of the tuple from sums, so Python can unpack that
    // result straight into the call.
    mod.def("fromcounts", &fromcounts, py::arg("N"), py::arg("s1"), py::arg("s2"), py::arg("s2lo"),
            py::arg("s2hi"), py::arg("t"), py::arg("max_dim"),
            "fromcounts(N, s1, s2, s2lo, s2hi, t, max_dim) -> (stat, pvalue, c1, cm, k, raw_stat, std_err)\n\n"
            "The test from the sums and the pair counts t(1) ... t(max_dim) of the whole triangle.");
    mod.def("permcounts", &permcounts, py::arg("x"), py::arg("max_dim"), py::arg("eps"), py::arg("w"),
            py::arg("seed"), py::arg("first"), py::arg("count"), py::arg("threads") = 0,
            "permcounts(x, max_dim, eps, w, seed, first, count, threads=0) -> hits\n\n"
            "#{b : |W_b| >= |W|} per radius and dimension over reorderings first ... first + count - 1.");
    // Here permutations is the total over all blocks, and hits and w must be in the same order.
    mod.def("permfromcounts", &permfromcounts, py::arg("hits"), py::arg("permutations"), py::arg("w"),
            "permfromcounts(hits, permutations, w) -> the permutation p-values");
}
