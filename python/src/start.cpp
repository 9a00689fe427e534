/* velmora._core: the BDS test through the front-end core (stat/), called
 * from Python with the interpreter lock released.  The core holds the
 * limits, defaults and spellings, which the module offers as constants,
 * and the rules of a run with their messages; the package's Python layer
 * converts Python's types and shapes into the numbers handed over here.
 * This file: the module's start and its constants; the parts add the
 * rest (parts.h). */
#include <pybind11/stl.h>

#include "convert.h"
#include "parts.h"

#ifndef VELMORA_VERSION
#define VELMORA_VERSION "unknown"
#endif

namespace {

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
    mod.attr("RADIUS_NAMES") = py::tuple(py::cast(packagenames()));
    py::list columns;
    for (const tablecolumn &c : TABLECOLUMNS)
        columns.append(py::make_tuple(c.heading, c.width, c.format));
    mod.attr("TABLE_COLUMNS") = py::tuple(columns);
    mod.attr("TABLE_GAP") = TABLEGAP;
    mod.attr("GIVEN_HEADINGS") = py::make_tuple(GIVENHEADINGS[0], GIVENHEADINGS[1], GIVENHEADINGS[2], GIVENHEADINGS[3]);
    mod.def(
        "radius_kind",
        [](const std::array<bool, 4> &given, const radiusnames &radius) {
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

} // namespace

PYBIND11_MODULE(_core, mod)
{
    mod.doc() = "The BDS test through the front-end core: every limit, default, message and number.";
    mod.attr("__version__") = VELMORA_VERSION;
    addfacts(mod);
    addlocal(mod);
    addcluster(mod);
}
