/*
 * Loads the module under test and runs its functions through the host's ox_ calls, turning a
 * failed load or lookup into a test failure. Both bds and release go through call, which captures
 * stdout, copies a one-row matrix result into w and then frees the matrix. The destructor calls
 * release before unloading, since BdsFree_C has to be found in the loaded module.
 */
#include "hostedmodule.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

Module::Module()
{
    mod_ = ox_load(VELMORA_MODULE);
    if (!mod_)
        ADD_FAILURE() << ox_lasterror();
}

Module::~Module()
{
    /* the work arrays live until BdsFree_C; a test leaves none behind */
    if (mod_)
        release();
    ox_unload(mod_);
}

OxFunction Module::function(const char *name)
{
    OxFunction fn = mod_ ? ox_find(mod_, name) : nullptr;
    if (!fn)
        ADD_FAILURE() << ox_lasterror();
    return fn;
}

Outcome Module::call(const char *name, std::vector<OxValue> &args, OxValue rtn)
{
    Outcome o;
    o.rtn = rtn;
    OxFunction fn = mod_ ? ox_find(mod_, name) : nullptr;
    if (!fn) {
        ADD_FAILURE() << ox_lasterror();
        o.status = -2;
        return o;
    }
    o.out = capture([&] { o.status = ox_call(fn, name, &o.rtn, args.data(), static_cast<int>(args.size())); });
    if (OxTypeCode(&o.rtn, 0) == OX_MATRIX && OxMatr(&o.rtn, 0) == 1)
        o.w.assign(OxMat(&o.rtn, 0)[0], OxMat(&o.rtn, 0)[0] + OxMatc(&o.rtn, 0));
    // Clearing a copy frees the matrix yet leaves the type, rows and columns in o.rtn readable;
    // its data pointer is nulled so that it cannot dangle. The values survive only in w, filled
    // above.
    OxValue copy = o.rtn;
    if (OxTypeCode(&copy, 0) == OX_MATRIX) {
        ox_clear(&copy); /* the host frees the result once it has read it */
        OxMat(&o.rtn, 0) = nullptr;
    }
    return o;
}

Outcome Module::bds(const std::vector<double> &x, int M, double eps)
{
    std::vector<OxValue> args(3);
    ox_setmatrix(&args[0], 1, static_cast<int>(x.size()), x.data());
    ox_setint(&args[1], M);
    ox_setdouble(&args[2], eps);
    Outcome o = call("TestBds_C", args);
    for (OxValue &a : args)
        ox_clear(&a);
    return o;
}

void Module::release()
{
    std::vector<OxValue> none;
    Outcome o = call("BdsFree_C", none);
    EXPECT_EQ(o.status, 0);
}
