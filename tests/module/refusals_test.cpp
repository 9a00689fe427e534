/* Every call TestBds_C refuses, by the host's checks or its own M range,
 * in one table: its status and message, the host calls made up to the
 * refusal, nothing of the return value or the arguments touched, and the
 * next call served as before. */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "../../corr/counts.h"
#include "../support/hostedmodule.h"
#include "../support/oracle.h"
#include "../support/rawcall.h"
#include "../support/seeded.h"

namespace {

// Makes calls the module or its host must refuse, one per table row, and checks that a refusal
// leaves no trace. A row names the kind of each argument, which set builds; rows with a negative
// column count go through the raw byte layout instead. Both ways compare the status, the messages
// and the trace of host calls, then look for changed bytes. After each row a good call on the same
// module is held against the oracle, so state spoiled by a refusal shows there.
enum class Arg { row, column, rows2, scalar, integer, real, matrix, none };

// One refused call and what it must leave behind. The status is -1 where the host abandons the
// call, with its message in error, and 0 where the module prints its own line and returns, so a
// row fills error or out but not both.
struct Case {
    const char *what;
    Arg series, m, eps;
    int M;
    int status;        /* ox_call's */
    const char *error; /* the host's message when abandoned */
    const char *out;   /* the module's line */
    const char *after; /* the host calls after the type check of argument 1 */
    int cols = 0;      /* not 0: a 1 x cols series laid out byte by byte
                        * (rawcall.h), a count no host value holds */
};

// Builds one argument of the given kind. The series shapes take their data from x, the other kinds
// take number, and none leaves the value as the caller zeroed it.
void set(OxValue *v, Arg kind, const std::vector<double> &x, double number)
{
    switch (kind) {
    case Arg::row:
        ox_setmatrix(v, 1, static_cast<int>(x.size()), x.data());
        break;
    case Arg::column:
        ox_setmatrix(v, static_cast<int>(x.size()), 1, x.data());
        break;
    case Arg::rows2:
        // Half the count as columns: 40 values become 2 x 20, the shape the expected message
        // names.
        ox_setmatrix(v, 2, static_cast<int>(x.size()) / 2, x.data());
        break;
    case Arg::matrix:
        ox_setmatrix(v, 1, 1, &number);
        break;
    case Arg::scalar:
    case Arg::real:
        ox_setdouble(v, number);
        break;
    case Arg::integer:
        ox_setint(v, static_cast<int>(number));
        break;
    case Arg::none:
        break;
    }
}

/* The next call served as ever. */
void expectserved(Module &mod, const std::vector<double> &x, const char *what)
{
    Outcome next = mod.bds(x, 3, 0.5);
    std::vector<double> want = oracle_bds(x, 3, 0.5);
    ASSERT_EQ(next.w.size(), want.size()) << what;
    for (size_t m = 0; m < want.size(); m++)
        EXPECT_TRUE(samedouble(next.w[m], want[m])) << what << " m=" << m + 2;
}

} // namespace

TEST(Refusals, LeaveEverythingAlone)
{
    Module mod;
    OxFunction test = mod.function("TestBds_C");
    ASSERT_TRUE(test);
    const std::string badm = "TestBds_C: M must lie between 1 and " + std::to_string(MAXDIM) + "\n";
    const char *const range = badm.c_str(), *const badn = "TestBds_C: the series' column count must be 0 or more\n";
    // The trace of a call that passes all its type checks. The last two numbers of a type check
    // are argument indexes from 0, so type(1,args,1,1) looks at argument 2, and the row with M as
    // a double ends its trace there.
    const char *const sized = " type(1,args,1,1) type(2,args,2,2) size(args,0,0,1,40)";
    const std::string tail = " type(1,args,1,1) type(2,args,2,2) size(args,0,0,1,";
    // Named strings, not temporaries, because the rows keep only pointers from c_str() and the
    // strings must live as long as the table.
    const std::string minus1 = tail + "-1)", minus5 = tail + "-5)", least = tail + std::to_string(INT_MIN) + ")",
                      least1 = tail + std::to_string(INT_MIN + 1) + ")";
    const Case cases[] = {
        /* the host's checks: nothing after the one that failed */
        {"series as a column", Arg::column, Arg::integer, Arg::real, 3, -1,
         "TestBds_C: argument 1: expected a 1 x 1 matrix, found a 40 x 1 matrix", "",
         " type(1,args,1,1) type(2,args,2,2) size(args,0,0,1,1)"},
        {"series as 2 rows", Arg::rows2, Arg::integer, Arg::real, 3, -1,
         "TestBds_C: argument 1: expected a 1 x 20 matrix, found a 2 x 20 matrix", "",
         " type(1,args,1,1) type(2,args,2,2) size(args,0,0,1,20)"},
        {"series as a double", Arg::scalar, Arg::integer, Arg::real, 3, -1,
         "TestBds_C: argument 1: expected a matrix, found a double", "", ""},
        {"M as a double", Arg::row, Arg::real, Arg::real, 3, -1,
         "TestBds_C: argument 2: expected an integer, found a double", "", " type(1,args,1,1)"},
        {"eps as a matrix", Arg::row, Arg::integer, Arg::matrix, 3, -1,
         "TestBds_C: argument 3: expected a double, found a 1 x 1 matrix", "", " type(1,args,1,1) type(2,args,2,2)"},
        {"no eps", Arg::row, Arg::integer, Arg::none, 3, -1,
         "TestBds_C: argument 3: expected a double, found no argument", "", " type(1,args,1,1) type(2,args,2,2)"},
        /* the module's M range: the checks, the line, no result */
        {"M = 0", Arg::row, Arg::integer, Arg::real, 0, 0, "", range, sized},
        {"M = -1", Arg::row, Arg::integer, Arg::real, -1, 0, "", range, sized},
        {"M = -5", Arg::row, Arg::integer, Arg::real, -5, 0, "", range, sized},
        {"the least int", Arg::row, Arg::integer, Arg::real, INT_MIN, 0, "", range, sized},
        {"M = MAXDIM + 1", Arg::row, Arg::integer, Arg::real, MAXDIM + 1, 0, "", range, sized},
        {"M = 1000", Arg::row, Arg::integer, Arg::real, 1000, 0, "", range, sized},
        /* column counts no interpreter gives: refused before n - M + 1 is
         * formed, which overflows at -2^31 */
        {"1 x -1", Arg::row, Arg::integer, Arg::real, 3, 0, "", badn, minus1.c_str(), -1},
        {"1 x -5", Arg::row, Arg::integer, Arg::real, 16, 0, "", badn, minus5.c_str(), -5},
        {"1 x INT_MIN", Arg::row, Arg::integer, Arg::real, 5, 0, "", badn, least.c_str(), INT_MIN},
        {"1 x INT_MIN, M = 16", Arg::row, Arg::integer, Arg::real, 16, 0, "", badn, least.c_str(), INT_MIN},
        {"1 x INT_MIN + 1", Arg::row, Arg::integer, Arg::real, 2, 0, "", badn, least1.c_str(), INT_MIN + 1},
        {"1 x INT_MIN, M = 0", Arg::row, Arg::integer, Arg::real, 0, 0, "", badn, least.c_str(), INT_MIN},
    };
    // The length 40 is spelled out in the traces and messages above, as 40, 40 x 1 and 2 x 20, so
    // the two have to change together.
    std::vector<double> x = normalseries(8, 40);
    for (const Case &c : cases) {
        // These rows leave their three argument kinds unread; only cols and M differ from row to
        // row.
        if (c.cols) {
            RawOutcome o;
            std::string out = capture([&] { o = rawbdscols(test, x, c.cols, c.M, 0.5); });
            EXPECT_EQ(o.status, c.status) << c.what;
            EXPECT_EQ(o.error, c.error) << c.what;
            EXPECT_EQ(out, c.out) << c.what;
            EXPECT_EQ(o.calls, "type(3,args,0,0)" + std::string(c.after)) << c.what;
            EXPECT_TRUE(o.rtnintact) << c.what;
            EXPECT_TRUE(o.argsintact) << c.what;
            EXPECT_TRUE(o.epsintact) << c.what;
            expectserved(mod, x, c.what);
            continue;
        }
        // Zeroed, so that a third argument left out still has defined bytes to compare and to
        // clear.
        OxValue args[3] = {}, rtn{};
        set(&args[0], c.series, x, 1.0);
        set(&args[1], c.m, x, c.M);
        set(&args[2], c.eps, x, 0.5);
        // A missing eps is a call with two arguments, not one with an empty third.
        int nargs = c.eps == Arg::none ? 2 : 3;
        // A known value in the return slot makes any write to it visible in the byte comparison.
        ox_setint(&rtn, 7);
        OxValue rtnbefore = rtn, argsbefore[3];
        // This copies the value structures only. A write through a matrix pointer would leave them
        // equal, so the series data is compared on its own further down.
        std::memcpy(argsbefore, args, sizeof args);
        int status = 0;
        std::string out = capture([&] { status = ox_call(test, "TestBds_C", &rtn, args, nargs); });
        EXPECT_EQ(status, c.status) << c.what;
        EXPECT_EQ(status ? std::string(ox_lasterror()) : "", c.error) << c.what;
        EXPECT_EQ(out, c.out) << c.what;
        EXPECT_EQ(hostcalls(&rtn, args), "type(3,args,0,0)" + std::string(c.after)) << c.what;
        EXPECT_EQ(std::memcmp(&rtn, &rtnbefore, sizeof rtn), 0) << c.what << ": the return value was touched";
        EXPECT_EQ(std::memcmp(args, argsbefore, sizeof args), 0) << c.what << ": an argument was touched";
        // A double has no matrix row to look at. For the others the first row is compared: 40
        // values of the plain series, 20 of the 2 x 20 one, 1 of the column.
        if (c.series != Arg::scalar) {
            EXPECT_EQ(std::memcmp(OxMat(args, 0)[0], x.data(), OxMatc(args, 0) * sizeof(double)), 0)
                << c.what << ": the series was written";
        }
        for (OxValue &a : args)
            ox_clear(&a);
        expectserved(mod, x, c.what);
    }
}
