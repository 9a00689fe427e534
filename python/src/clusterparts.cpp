/* velmora._core's parts of a test that velmora.distributed spreads over a
 * cluster: the plan of a run (interruptible), the row ranges of equal pair counts, the
 * counts of a range of rows, the sums of the series, the hit counts of a
 * run of reorderings, and the report from the counts added up.  Each
 * part's checks and messages are the core's; each call has a workspace of
 * its own. */
#include <pybind11/stl.h>

#include <algorithm>
#include <new>
#include <optional>
#include <tuple>

#include "../../stat/cluster.h"
#include "../../stat/run.h"
#include "convert.h"
#include "parts.h"

namespace {

/* A run's checks and radii, kept on the client for the report. */
struct pyplan {
    // What countsreport needs later to turn the added-up counts into a report; Python sees parts
    // of it through the properties of Plan.
    runplan plan;
    radiusnames radius;
};

using sumtuple = std::tuple<int, std::int64_t, double, std::uint64_t, std::uint64_t>;

/* The parts' messages name the package's arguments. */
const radiusnames PACKAGE = packagenames();
// These names point into PACKAGE's strings, so PACKAGE must be defined above them: constants of
// one file are initialized in the order they are written.
const argnames NAMES = pythonnames(PACKAGE);

// Copies the series, lets watchedplan check the request and choose the radii without the
// interpreter's lock, and returns the result with its own copy of the radius names. A refusal, a
// failed allocation or a stop by a signal leaves through unlocked as a Python exception.
pyplan plan(const pyseries &series, double maxdim, const std::string &kind, const std::vector<double> &given,
            double permutations, double seed, const radiusnames &radius, bool trim)
{
    std::vector<double> x = values(series);
    bdsrequest rq = request(maxdim, kind, given, permutations, seed);
    rq.trim = trim;
    pyplan p{{}, radius};
    std::string error;
    std::int64_t n = static_cast<std::int64_t>(x.size());
    // The names are built from p's copy of the strings and serve only the call below. They are not
    // stored in the plan, since pointers into p.radius would not survive p being moved or copied;
    // fromcounts builds them afresh.
    argnames names = pythonnames(p.radius);
    unlocked([&] { return watchedplan(x.data(), n, rq, names, &p.plan, &error, signalled, nullptr); },
             [&] { memoryerror(n, rq); }, error);
    return p;
}

// Counts the close pairs whose first row lies in r0 to r1 - 1, at one radius. The ranges handed
// out must cover the triangle once, without gap or overlap, for their results to add up to the
// counts that fromcounts takes.
std::vector<std::int64_t> rowcounts(const pyseries &series, double maxdim, double eps, std::int64_t r0,
                                    std::int64_t r1, int threads)
{
    std::vector<double> x = values(series);
    std::vector<std::int64_t> t;
    std::string error;
    std::int64_t n = static_cast<std::int64_t>(x.size());
    // The part gets no signalled callback, so unlike plan it does not ask for a Ctrl-C while it
    // counts. A std::bad_alloc passes through unlockedpart, which takes the lock back on the way,
    // and pybind11 turns it into MemoryError.
    unlockedpart([&] { return rangecounts(x.data(), n, maxdim, eps, r0, r1, threads, NAMES, &t, &error); }, error);
    return t;
}

// Gives the sums of the whole series at one radius, not of a range of rows, so one call per radius
// is enough and its result must not be added up over the parts.
sumtuple sums(const pyseries &series, double maxdim, double eps)
{
    std::vector<double> x = values(series);
    fkccounts c{};
    std::string error;
    std::int64_t n = static_cast<std::int64_t>(x.size());
    unlockedpart([&] { return seriessums(x.data(), n, maxdim, eps, NAMES, &c, &error); }, error);
    // The order is that of sumtuple, and fromcounts unpacks by position. The two 64-bit words
    // travel beside the double s2, as integers that Python carries without rounding.
    return {c.N, c.s1, c.s2, c.s2lo, c.s2hi};
}

// Counts the hits of count reorderings from number first on. Blocks that follow on from each
// other, such as first 0 with count 500 and then first 500 with count 499, together cover 999
// reorderings, and their hits are added entry by entry for fromcounts.
std::vector<std::int64_t> permcounts(const pyseries &series, double maxdim, const std::vector<double> &eps,
                                     const std::vector<double> &w, double seed, std::int64_t first,
                                     std::int64_t count, int threads)
{
    std::vector<double> x = values(series);
    std::vector<std::int64_t> hits;
    std::string error;
    std::int64_t n = static_cast<std::int64_t>(x.size());
    auto work = [&] {
        return reorderingcounts(x.data(), n, maxdim, eps, w, seed, first, count, threads, NAMES, &hits, &error);
    };
    unlockedpart(work, error);
    return hits;
}

/* The report of a plan from each radius' sums and its pair counts
 * t(1) ... t(M) added over the triangle, and the reorderings' hit counts
 * added over every reordering. */
py::dict fromcounts(const pyplan &p, const std::vector<sumtuple> &sums,
                    const std::vector<std::vector<std::int64_t>> &t,
                    const std::optional<std::vector<std::int64_t>> &hits)
{
    // The two lists are matched by index, entry e of each being for radius e, so unequal lengths
    // are refused before the loop reads t[e].
    if (sums.size() != t.size())
        throw py::value_error("one set of sums and one of pair counts per radius");
    std::vector<fkccounts> counts;
    for (std::size_t e = 0; e < sums.size(); e++) {
        // Bounds the copy below, which fills c.t from index 1 to at most MAXDIM.
        if (t[e].size() > static_cast<std::size_t>(MAXDIM))
            throw py::value_error("more pair counts than dimensions a run counts");
        fkccounts c{};
        // Must name the fields in the order in which sums returns them; the two words have the
        // same type, so a swap would compile unnoticed.
        std::tie(c.N, c.s1, c.s2, c.s2lo, c.s2hi) = sums[e];
        c.maxm = static_cast<int>(t[e].size());
        // The list from Python starts with t(1) at index 0, while c.t is indexed by the dimension
        // itself, hence the shift by one.
        std::copy(t[e].begin(), t[e].end(), c.t + 1);
        counts.push_back(c);
    }
    bdsreport r;
    std::string error;
    // Without hits the core gets a null pointer, which is not the same as an empty list of counts.
    // This step runs with the interpreter's lock held.
    if (!countsreport(p.plan, counts, hits ? &*hits : nullptr, &r, &error))
        throw py::value_error(error);
    // The temporary names point into p.radius and last until reportdict returns, by which time the
    // note has been made into a Python string.
    return reportdict(r, pythonnames(p.radius));
}

} // namespace

void addcluster(py::module_ &mod)
{
    // Without a py::init, Python gets a Plan only from plan() and cannot build one from fields of
    // its own. The class is registered before the functions that use it, so that their signatures
    // show its Python name.
    py::class_<pyplan>(mod, "Plan", "A run's checks and radii without the run.")
        .def_property_readonly("lead", [](const pyplan &p) { return p.plan.lead; })
        .def_property_readonly("trail", [](const pyplan &p) { return p.plan.trail; })
        .def_property_readonly("n", [](const pyplan &p) { return p.plan.n; })
        .def_property_readonly("max_dim", [](const pyplan &p) { return p.plan.M; })
        .def_property_readonly("points", [](const pyplan &p) { return p.plan.N; })
        .def_property_readonly("kind", [](const pyplan &p) { return kindname(p.plan.kind); })
        .def_property_readonly("given", [](const pyplan &p) { return p.plan.given; })
        .def_property_readonly("eps", [](const pyplan &p) { return p.plan.eps; })
        .def_property_readonly("permutations", [](const pyplan &p) { return p.plan.permutations; })
        .def_property_readonly("seed", [](const pyplan &p) { return p.plan.seed; })
        .def_property_readonly("short_series", [](const pyplan &p) { return p.plan.shortseries; });
    mod.def("ranges", &rowranges, py::arg("N"), py::arg("parts"),
            "ranges(N, parts) -> [(r0, r1), ...]: the rows [0, N) of the pair triangle cut into at\n"
            "most `parts` ranges that hold about the same number of pairs.");
    // The default names are converted once, when the module is loaded, and not at each call.
    mod.def("plan", &plan, py::arg("x"), py::arg("max_dim"), py::arg("kind"), py::arg("given"),
            py::arg("permutations"), py::arg("seed"), py::arg("names") = packagenames(), py::arg("trim") = false,
            "plan(x, max_dim, kind, given, permutations, seed, names, trim) -> Plan\n\n"
            "run's checks and radii without the run, of x[lead ... lead + n - 1] with trim.\n"
            "ValueError and MemoryError as run;\n"
            "a Ctrl-C while the radii are chosen raises KeyboardInterrupt.");
    mod.def("rowcounts", &rowcounts, py::arg("x"), py::arg("max_dim"), py::arg("eps"), py::arg("r0"),
            py::arg("r1"), py::arg("threads") = 0,
            "rowcounts(x, max_dim, eps, r0, r1, threads=0) -> [t(1), ..., t(max_dim)]\n\n"
            "The close pairs (i, j), r0 <= i < r1, i < j < N, of each dimension; N = n - max_dim + 1.");
    mod.def("sums", &sums, py::arg("x"), py::arg("max_dim"), py::arg("eps"),
            "sums(x, max_dim, eps) -> (N, S1, S2, S2 low word, S2 high word)");
    mod.def("permcounts", &permcounts, py::arg("x"), py::arg("max_dim"), py::arg("eps"), py::arg("w"),
            py::arg("seed"), py::arg("first"), py::arg("count"), py::arg("threads") = 0,
            "permcounts(x, max_dim, eps, w, seed, first, count, threads=0) -> hits\n\n"
            "#{b : |W_b| >= |W|} per radius and dimension over reorderings first ... first + count - 1.");
    // None arrives as an empty optional, and the report is then made without the reorderings'
    // counts.
    mod.def("fromcounts", &fromcounts, py::arg("plan"), py::arg("sums"), py::arg("t"), py::arg("hits") = py::none(),
            "fromcounts(plan, sums, t, hits=None) -> dict, as run's\n\n"
            "The report of the plan from each radius' sums and pair counts t(1) ... t(max_dim) of\n"
            "the whole triangle, and with hits the reorderings' counts over every reordering.");
}
