/* TestBds_C reads its arguments and writes its result at the interpreter's
 * offsets: values laid out as raw bytes (rawcall.h), W against the
 * definition oracle bit for bit. */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "../../corr/counts.h"

#include "../support/hostedmodule.h"
#include "../support/oracle.h"
#include "../support/rawcall.h"
#include "../support/seeded.h"

// Calls the module through values laid out as raw bytes and compares each statistic with the
// oracle's, after checking the status, the result's shape and that the arguments are intact. A
// second test reads the declaration file and looks for the limit there.
TEST(Raw, ServedCallsMatchOracle)
{
    Module mod;
    OxFunction test = mod.function("TestBds_C");
    ASSERT_TRUE(test);
    struct Case {
        const char *what;
        int n, seed, M;
        double eps;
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
        // Bits above the low byte are masked off; only the low byte has to be 3.
        EXPECT_EQ(o.type & 0xff, 3) << c.what;
        EXPECT_EQ(o.rows, 1) << c.what;
        // One column for each m from 2 to M: 4 columns at M = 5, none at M = 1.
        EXPECT_EQ(o.cols, c.M - 1) << c.what;
        EXPECT_TRUE(o.argsintact) << c.what;
        EXPECT_TRUE(o.epsintact) << c.what;
        std::vector<double> want = oracle_bds(x, c.M, c.eps);
        // Fatal, because the loop below indexes both vectors up to this size.
        ASSERT_EQ(o.w.size(), want.size()) << c.what;
        for (size_t m = 0; m < want.size(); m++)
            EXPECT_TRUE(samedouble(o.w[m], want[m])) << c.what << " m=" << m + 2 << ": " << o.w[m] << " vs " << want[m];
    }
}

/* The declaration's comment shows the module's limit. */
TEST(Raw, DeclarationShowsTheLimit)
{
    std::ifstream in(VELMORA_OXH);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The comma ends the number, so a limit of 16 would not be found in 160.
    EXPECT_NE(text.find("M an integer from 1 to " + std::to_string(MAXDIM) + ","), std::string::npos) << text;
}
