/* Ten thousand calls alternating lengths, M and eps: the last results are
 * those of fresh calls, and resident memory stops growing after the first
 * cycle. */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "../support/hostedmodule.h"
#include "../support/seeded.h"

// Runs ten cases in turn on one module, a thousand times each, and checks that neither results nor
// memory drift. Each case is first run right after a release for its reference; the long loop then
// releases only now and then and keeps the results of its last cycle. The helper reads resident
// memory in kB, or -1 if the line is absent.
static long residentkb()
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

TEST(Soak, TenThousandCalls)
{
    struct Case {
        int n, M;
        double eps;
    } cycle[] = {{120, 5, 0.5}, {400, 16, 1.0}, {37, 2, 0.0}, {400, 3, 2.0}, {250, 16, 0.05},
                 {5, 4, 1.0},   {120, 1, 0.7},  {300, 8, -1}, {64, 16, 0.3}, {999, 5, 1.5}};
    const int kinds = sizeof cycle / sizeof cycle[0];
    Module mod;
    std::vector<std::vector<double>> series, fresh;
    for (const Case &c : cycle) {
        series.push_back(c.n % 2 ? tiedseries(c.n, c.n) : normalseries(c.n, c.n));
        mod.release();
        fresh.push_back(mod.bds(series.back(), c.M, c.eps).w);
    }
    long after1 = 0;
    std::vector<std::vector<double>> last(kinds);
    for (int call = 0; call < 10000; call++) {
        int k = call % kinds;
        Outcome o = mod.bds(series[k], cycle[k].M, cycle[k].eps);
        ASSERT_EQ(o.status, 0);
        if (call >= 10000 - kinds)
            last[k] = o.w;
        // 997 and 10 share no factor, so the releases move through the cases: calls 0, 997 and
        // 1994 are cases 0, 7 and 4.
        if (call % 997 == 0)
            mod.release();
        // Call 9 ends the first cycle, when each case has run once in this loop.
        if (call == kinds - 1)
            after1 = residentkb();
    }
    long end = residentkb();
    for (int k = 0; k < kinds; k++) {
        ASSERT_EQ(last[k].size(), fresh[k].size());
        for (size_t m = 0; m < fresh[k].size(); m++)
            EXPECT_TRUE(samedouble(last[k][m], fresh[k][m])) << "case " << k << " m=" << m + 2;
    }
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    /* the allocator's quarantine grows under the address sanitizer */
    EXPECT_LE(end - after1, 1024) << "resident memory grew from " << after1 << " kB to " << end << " kB";
#endif
    (void)end;
    (void)after1;
}
