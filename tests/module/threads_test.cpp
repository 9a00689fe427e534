/* The deliverable under VELMORA_THREADS: the same W(m), bit for bit, for
 * any cap, and those of the definition oracle. */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "../support/hostedmodule.h"
#include "../support/oracle.h"
#include "../support/seeded.h"

// Runs a series without forced ties and one with them under several values of VELMORA_THREADS,
// some of which are no thread count, and compares each result with the oracle's. The variable is
// set again before each call on the same module.
TEST(Threads, CapLeavesResultsAlone)
{
    Module mod;
    struct Case {
        std::vector<double> x;
        int M;
        double eps;
    } cases[] = {
        {normalseries(61, 4001), 16, 1.0},
        {tiedseries(62, 5003), 7, 0.5},
    };
    const char *caps[] = {"1", "2", "3", "", "0", "many"};
    for (const Case &cs : cases) {
        std::vector<double> want = oracle_bds(cs.x, cs.M, cs.eps);
        for (const char *cap : caps) {
            setenv("VELMORA_THREADS", cap, 1);
            Outcome o = mod.bds(cs.x, cs.M, cs.eps);
            ASSERT_EQ(o.status, 0);
            ASSERT_EQ(o.w.size(), want.size());
            for (size_t m = 0; m < want.size(); m++)
                EXPECT_TRUE(samedouble(o.w[m], want[m]))
                    << "VELMORA_THREADS=" << cap << " n=" << cs.x.size() << " m=" << m + 2;
        }
    }
    // Later tests in this process would otherwise inherit the last value.
    unsetenv("VELMORA_THREADS");
}
