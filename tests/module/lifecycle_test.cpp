/* The module's life across calls: lengths that change, release and reuse,
 * an integer eps, and no thread left behind a call. */
#include <gtest/gtest.h>

#include <thread>

#include "../support/hostedmodule.h"
#include "../support/oracle.h"
#include "../support/seeded.h"
#include "../support/threadcount.h"

static std::vector<double> w(Module &mod, const std::vector<double> &x, int M, double eps)
{
    Outcome o = mod.bds(x, M, eps);
    EXPECT_EQ(o.status, 0);
    return o.w;
}

static void expectsame(const std::vector<double> &a, const std::vector<double> &b)
{
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); i++)
        EXPECT_TRUE(samedouble(a[i], b[i])) << i << ": " << a[i] << " vs " << b[i];
}

TEST(Lifecycle, RepeatedCallsAreIndependent)
{
    Module mod;
    std::vector<double> x = normalseries(1, 200), y = tiedseries(2, 200);
    std::vector<double> first = w(mod, x, 6, 0.8);
    w(mod, y, 16, 0.5);
    w(mod, x, 2, 3.0);
    w(mod, y, 1, 0.0);
    expectsame(w(mod, x, 6, 0.8), first);
    expectsame(first, oracle_bds(x, 6, 0.8));
}

TEST(Lifecycle, LengthChangesAreServed)
{
    Module mod;
    for (int n : {100, 250, 31, 250, 0, 7, 180}) {
        std::vector<double> x = normalseries(n, n);
        expectsame(w(mod, x, 5, 0.6), oracle_bds(x, 5, 0.6));
    }
}

TEST(Lifecycle, ReleaseAndCallAgain)
{
    Module mod;
    std::vector<double> x = normalseries(3, 120);
    mod.release(); /* before any call */
    std::vector<double> first = w(mod, x, 4, 0.5);
    mod.release();
    mod.release(); /* twice is harmless */
    expectsame(w(mod, x, 4, 0.5), first);
    std::vector<double> y = normalseries(4, 90);
    mod.release();
    expectsame(w(mod, y, 3, 1.0), oracle_bds(y, 3, 1.0));
    mod.release();
}

/* The interpreter may unload the module without BdsFree_C: a call that
 * earns every thread leaves none behind it, and neither does the call
 * after BdsFree_C. */
TEST(Lifecycle, NoThreadOutlivesACall)
{
    Module mod;
    std::vector<double> x = normalseries(9, 6000);
    int before = threadsnow();
    std::vector<double> first = w(mod, x, 16, 1.0);
    EXPECT_EQ(threadsnow(), before);
    mod.release();
    expectsame(w(mod, x, 16, 1.0), first);
    EXPECT_EQ(threadsnow(), before);
}

TEST(Lifecycle, MOfOneGivesEmptyRow)
{
    Module mod;
    Outcome o = mod.bds(normalseries(6, 30), 1, 0.5);
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(OxTypeCode(&o.rtn, 0), OX_MATRIX);
    EXPECT_EQ(OxMatr(&o.rtn, 0), 1);
    EXPECT_EQ(OxMatc(&o.rtn, 0), 0);
    EXPECT_EQ(o.out, "");
}

/* An integer eps is taken as a double, as the interpreter does.  (The
 * refused calls: refusals_test.cpp.) */
TEST(Lifecycle, IntegerEpsIsADouble)
{
    Module mod;
    std::vector<double> x = normalseries(8, 40);
    std::vector<OxValue> args(3);
    ox_setmatrix(&args[0], 1, 40, x.data());
    ox_setint(&args[1], 3);
    ox_setint(&args[2], 1);
    Outcome ok = mod.call("TestBds_C", args);
    EXPECT_EQ(ok.status, 0);
    expectsame(ok.w, oracle_bds(x, 3, 1.0));
    for (OxValue &a : args)
        ox_clear(&a);
}
