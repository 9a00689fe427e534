/* The module's life across calls: lengths that change, release and reuse,
 * refused arguments, and M outside its range. */
#include <dirent.h>
#include <gtest/gtest.h>

#include <thread>

#include "module.h"
#include "oracle.h"
#include "series.h"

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

/* The threads of this process now (after one thread made and joined,
 * so that a sanitizer's own thread, made with the first, is counted). */
static int threadsnow()
{
    static bool warm = (std::thread([] {}).join(), true);
    (void)warm;
    int count = 0;
    if (DIR *d = opendir("/proc/self/task")) {
        while (dirent *e = readdir(d))
            count += e->d_name[0] != '.';
        closedir(d);
    }
    return count;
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

TEST(Lifecycle, MOutsideRangeIsRefused)
{
    Module mod;
    std::vector<double> x = normalseries(5, 50);
    for (int M : {0, -1, -2147483647 - 1, 17, 1000}) {
        std::vector<OxValue> args(3);
        ox_setmatrix(&args[0], 1, 50, x.data());
        ox_setint(&args[1], M);
        ox_setdouble(&args[2], 0.5);
        OxValue rtn{};
        ox_setint(&rtn, 7);
        Outcome o = mod.call("TestBds_C", args, rtn);
        EXPECT_EQ(o.status, 0);
        EXPECT_EQ(o.out, "TestBds_C: M must lie between 1 and 16\n");
        EXPECT_EQ(OxTypeCode(&o.rtn, 0), OX_INT);
        EXPECT_EQ(OxInt(&o.rtn, 0), 7);
        for (OxValue &a : args)
            ox_clear(&a);
    }
    expectsame(w(mod, x, 3, 0.5), oracle_bds(x, 3, 0.5));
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

/* Wrong types and shapes are refused by the host, with a message naming
 * the function and the argument, and the next call is served. */
TEST(Lifecycle, RefusedArguments)
{
    Module mod;
    std::vector<double> x = normalseries(8, 40);
    struct Case {
        const char *what;
        int rows, cols;     /* series shape; 0 x 0 with scalar set below */
        bool seriesscalar;
        bool mdouble;       /* M passed as a double */
        bool epsmatrix;     /* eps passed as a matrix */
        const char *message;
    } cases[] = {
        {"series as column", 40, 1, false, false, false, "TestBds_C: argument 1: expected a 1 x 1 matrix, found a 40 x 1 matrix"},
        {"series as 2 rows", 2, 20, false, false, false, "TestBds_C: argument 1: expected a 1 x 20 matrix, found a 2 x 20 matrix"},
        {"series as double", 0, 0, true, false, false, "TestBds_C: argument 1: expected a matrix, found a double"},
        {"M as double", 1, 40, false, true, false, "TestBds_C: argument 2: expected an integer, found a double"},
        {"eps as matrix", 1, 40, false, false, true, "TestBds_C: argument 3: expected a double, found a 1 x 1 matrix"},
    };
    for (const Case &c : cases) {
        std::vector<OxValue> args(3);
        if (c.seriesscalar)
            ox_setdouble(&args[0], 1.0);
        else
            ox_setmatrix(&args[0], c.rows, c.cols, x.data());
        if (c.mdouble)
            ox_setdouble(&args[1], 3.0);
        else
            ox_setint(&args[1], 3);
        if (c.epsmatrix) {
            double e = 0.5;
            ox_setmatrix(&args[2], 1, 1, &e);
        } else {
            ox_setdouble(&args[2], 0.5);
        }
        OxValue rtn{};
        Outcome o = mod.call("TestBds_C", args, rtn);
        EXPECT_EQ(o.status, -1) << c.what;
        EXPECT_STREQ(ox_lasterror(), c.message) << c.what;
        EXPECT_NE(OxTypeCode(&o.rtn, 0), OX_MATRIX) << c.what;
        for (OxValue &a : args)
            ox_clear(&a);
        expectsame(w(mod, x, 3, 0.5), oracle_bds(x, 3, 0.5));
    }

    /* too few arguments are refused by the host, not read past */
    std::vector<OxValue> two(2);
    ox_setmatrix(&two[0], 1, 40, x.data());
    ox_setint(&two[1], 3);
    Outcome o = mod.call("TestBds_C", two);
    EXPECT_EQ(o.status, -1);
    EXPECT_STREQ(ox_lasterror(), "TestBds_C: argument 3: expected a double, found no argument");
    for (OxValue &a : two)
        ox_clear(&a);

    /* an integer eps is taken as a double, as the interpreter does */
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
