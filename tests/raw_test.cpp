/* TestBds_C reads its arguments and writes its result at the interpreter's
 * offsets: values laid out as raw bytes (rawcall.h), W against the
 * definition oracle bit for bit. */
#include <gtest/gtest.h>

#include <climits>

#include "module.h"
#include "oracle.h"
#include "rawcall.h"
#include "series.h"

// Status, shape and untouched arguments are checked before the values, since W is compared cell by
// cell only once the result is known to have the expected size.
TEST(Raw, ServedCallsMatchOracle)
{
    Module mod;
    OxFunction test = mod.function("TestBds_C");
    ASSERT_TRUE(test);
    struct Case {
        const char *what;
        int n, seed, M;
        double eps;
        // Makes rawbds pass eps as an integer; the oracle gets the same number as a double, so
        // both forms must give the same bits.
        bool inteps;
    } cases[] = {
        {"M = 5", 200, 1, 5, 0.8, false},
        {"M = 2", 60, 2, 2, 0.5, false},
        {"M = 16", 300, 3, 16, 1.0, false},
        {"integer eps 1", 150, 4, 4, 1, true},
        {"integer eps 0", 150, 5, 3, 0, true},
        {"M = 1, a 1 x 0 result", 40, 6, 1, 0.5, false},
        {"no values", 0, 7, 3, 0.5, false},
    };
    for (const Case &c : cases) {
        std::vector<double> x = normalseries(c.seed, c.n);
        RawOutcome o = rawbds(test, x, false, c.M, c.eps, c.inteps);
        ASSERT_EQ(o.status, 0) << c.what << ": " << o.error;
        EXPECT_EQ(o.type & 0xff, 3) << c.what;
        EXPECT_EQ(o.rows, 1) << c.what;
        // One column for each of W(2) ... W(M): M = 16 gives 15, M = 1 gives none, and the series
        // without values still gives 2 for M = 3.
        EXPECT_EQ(o.cols, c.M - 1) << c.what;
        EXPECT_TRUE(o.argsintact) << c.what;
        EXPECT_TRUE(o.epsintact) << c.what;
        std::vector<double> want = oracle_bds(x, c.M, c.eps);
        // Fatal on a mismatch, because the loop below indexes o.w by the oracle's length.
        ASSERT_EQ(o.w.size(), want.size()) << c.what;
        for (size_t m = 0; m < want.size(); m++)
            EXPECT_TRUE(samedouble(o.w[m], want[m])) << c.what << " m=" << m + 2 << ": " << o.w[m] << " vs " << want[m];
    }
}

// A refusal shows in one of two ways: a series of the wrong shape gives status -1 and an error
// text, while a bad M or column count returns status 0 and prints its message. Either way the
// result slot and the arguments must stay as they were.
TEST(Raw, RefusedCallsLeaveEverythingAlone)
{
    const char *badm = "TestBds_C: M must lie between 1 and 16\n",
               *badn = "TestBds_C: the series' column count must be 0 or more\n";
    Module mod;
    OxFunction test = mod.function("TestBds_C");
    ASSERT_TRUE(test);
    struct Case {
        const char *what;
        bool column;
        // Not used when column is true, as rawbds takes no count.
        int cols; /* as laid out, for a row: 30 is the series' own */
        int M, status;
        const char *error, *out;
    } cases[] = {
        {"series as a column", true, 1, 3, -1, "TestBds_C: argument 1: expected a 1 x 1 matrix, found a 30 x 1 matrix",
         ""},
        {"M = 0", false, 30, 0, 0, "", badm},
        {"M = 17", false, 30, 17, 0, "", badm},
        /* column counts no interpreter gives: refused before n - M + 1 is
         * formed, which overflows at -2^31 */
        {"1 x -1", false, -1, 3, 0, "", badn},
        {"1 x -5", false, -5, 16, 0, "", badn},
        {"1 x INT_MIN", false, INT_MIN, 5, 0, "", badn},
        {"1 x INT_MIN, M = 16", false, INT_MIN, 16, 0, "", badn},
        {"1 x INT_MIN + 1", false, INT_MIN + 1, 2, 0, "", badn},
        {"1 x INT_MIN, M = 0", false, INT_MIN, 0, 0, "", badn},
    };
    for (const Case &c : cases) {
        RawOutcome o;
        std::vector<double> x = normalseries(8, 30);
        std::string out = capture([&] {
            // The series holds 30 values in each case; rawbdscols changes just the count stated
            // for it.
            o = c.column ? rawbds(test, x, true, c.M, 0.5, false) : rawbdscols(test, x, c.cols, c.M, 0.5);
        });
        EXPECT_EQ(o.status, c.status) << c.what;
        EXPECT_EQ(o.error, c.error) << c.what;
        EXPECT_EQ(out, c.out) << c.what;
        EXPECT_TRUE(o.rtnintact) << c.what;
        EXPECT_TRUE(o.argsintact) << c.what;
        EXPECT_TRUE(o.epsintact) << c.what;
    }
}
