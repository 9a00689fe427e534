/* TestBds_C called with its return value and its three arguments laid out
 * byte by byte at the interpreter's documented offsets, without the value
 * record of oxapi.h, and the host calls a module made, one line of text. */
#ifndef VELMORA_TESTS_RAWCALL_H
#define VELMORA_TESTS_RAWCALL_H

#include <string>
#include <vector>

#include "../../standin/standin.h"

struct RawOutcome {
    int status = 0;        /* ox_call's: 0 ran to its end, -1 abandoned */
    std::string error;     /* the host's message when abandoned */
    int type = 0;          /* the return value's whole type word */
    int rows = 0, cols = 0; /* when its type code is a matrix */
    std::vector<double> w; /* its row, when it has one row */
    bool argsintact = false; /* arguments 0 and 1 and the series as laid out */
    bool epsintact = false;  /* argument 2 as laid out, or an integer eps
                              * made the same double with its flags kept */
    bool rtnintact = false;  /* the return value as laid out */
    std::string calls;       /* hostcalls() of the call */
};

/* x as a 1 x n row (or an n x 1 column), M an integer, eps a double (or,
 * with inteps, the integer it holds). */
RawOutcome rawbds(OxFunction test, const std::vector<double> &x, bool column, int M, double eps, bool inteps);

/* The same with the series laid out as a row of `cols` columns, whatever
 * x holds: a count no interpreter gives (negative, say). */
RawOutcome rawbdscols(OxFunction test, const std::vector<double> &x, int cols, int M, double eps);

/* The host calls of the latest ox_call, e.g. "type(3,args,0,0)
 * size(args,0,0,1,40) malloc(rtn,1,4)": a value array shown as `rtn` or
 * `args` when it is the one given, by its address otherwise. */
std::string hostcalls(const void *rtn, const void *args);

#endif
