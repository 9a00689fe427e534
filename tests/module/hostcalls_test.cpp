/* The host functions TestBds_C and BdsFree_C call, with their arguments and
 * in their order, as the stand-in records them; what a call leaves of its
 * arguments and its return value. */
#include <gtest/gtest.h>

#include <cstring>

#include "../support/hostedmodule.h"
#include "../support/rawcall.h"
#include "../support/seeded.h"

static const char *const checks = "type(3,args,0,0) type(1,args,1,1) type(2,args,2,2)";

TEST(HostCalls, TestBdsKeepsToItsSequence)
{
    Module mod;
    OxFunction test = mod.function("TestBds_C");
    ASSERT_TRUE(test);
    struct Case {
        int rows, cols, M;
        bool inteps;
        int status;
        const char *after; /* what follows the three type checks */
    } cases[] = {
        {1, 50, 5, false, 0, " size(args,0,0,1,50) malloc(rtn,1,4)"},
        {1, 50, 2, false, 0, " size(args,0,0,1,50) malloc(rtn,1,1)"},
        {1, 50, 16, false, 0, " size(args,0,0,1,50) malloc(rtn,1,15)"},
        {1, 50, 1, false, 0, " size(args,0,0,1,50) malloc(rtn,1,0)"},
        {1, 50, 4, true, 0, " size(args,0,0,1,50) malloc(rtn,1,3)"},
        {1, 0, 3, false, 0, " size(args,0,0,1,0) malloc(rtn,1,2)"},
        /* the refused calls: Refusals.LeaveEverythingAlone */
    };
    for (const Case &c : cases) {
        std::vector<double> x = normalseries(c.M + 40, c.rows * c.cols);
        OxValue args[3] = {}, rtn{};
        ox_setmatrix(&args[0], c.rows, c.cols, x.data());
        ox_setint(&args[1], c.M);
        if (c.inteps)
            ox_setint(&args[2], 1);
        else
            ox_setdouble(&args[2], 0.5);
        ox_setint(&rtn, 7);
        int status = 0;
        capture([&] { status = ox_call(test, "TestBds_C", &rtn, args, 3); });
        std::string what = std::to_string(c.rows) + " x " + std::to_string(c.cols) + ", M = " + std::to_string(c.M);
        EXPECT_EQ(status, c.status) << what;
        EXPECT_EQ(hostcalls(&rtn, args), checks + std::string(c.after)) << what;
        EXPECT_TRUE(x.empty() || std::memcmp(OxMat(args, 0)[0], x.data(), x.size() * sizeof(double)) == 0)
            << what << ": the series was written";
        ox_clear(&rtn);
        for (OxValue &a : args)
            ox_clear(&a);
    }
}

/* BdsFree_C calls no host function and leaves its return value and any
 * arguments byte for byte as they were, before and after a test. */
TEST(HostCalls, BdsFreeTouchesNothing)
{
    Module mod;
    OxFunction release = mod.function("BdsFree_C");
    ASSERT_TRUE(release);
    std::vector<double> x = normalseries(4, 30);
    for (int round = 0; round < 3; round++) {
        OxValue args[3] = {}, rtn{};
        ox_setmatrix(&args[0], 1, 30, x.data());
        ox_setint(&args[1], 3);
        ox_setdouble(&args[2], 0.5);
        double held[] = {7.0, 8.0};
        ox_setmatrix(&rtn, 1, 2, held);
        OxValue argsbefore[3], rtnbefore = rtn;
        std::memcpy(argsbefore, args, sizeof args);
        EXPECT_EQ(ox_call(release, "BdsFree_C", &rtn, args, 3), 0);
        EXPECT_EQ(hostcalls(&rtn, args), "") << "round " << round;
        EXPECT_EQ(std::memcmp(&rtn, &rtnbefore, sizeof rtn), 0) << "round " << round;
        EXPECT_EQ(std::memcmp(args, argsbefore, sizeof args), 0) << "round " << round;
        EXPECT_EQ(OxMat(&rtn, 0)[0][0], 7.0);
        EXPECT_EQ(OxMat(&rtn, 0)[0][1], 8.0);
        ox_clear(&rtn);
        for (OxValue &a : args)
            ox_clear(&a);
        if (round == 1) { /* the work arrays exist for the next release */
            EXPECT_EQ(mod.bds(x, 3, 0.5).status, 0);
        }
    }
}
