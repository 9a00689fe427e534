/*
 * Runs TestBds_C and BdsFree_C from a loaded Ox module. load must succeed before test, which
 * passes the series, M and eps as host values and copies the returned row into w. permutationp
 * hands test to permpvalues as its callback, so all its tests share one module and one series_.
 */
#include "bds.h"

#include "../stat/permute.h"

BdsModule::~BdsModule()
{
    // BdsFree_C belongs to the module, so it has to be called before the unload.
    release();
    ox_clear(&series_);
    ox_unload(mod_);
}

bool BdsModule::load(const std::string &path, std::string *error)
{
    mod_ = ox_load(path.c_str());
    if (mod_) {
        test_ = ox_find(mod_, "TestBds_C");
        free_ = test_ ? ox_find(mod_, "BdsFree_C") : nullptr;
    }
    if (!mod_ || !test_ || !free_) {
        *error = ox_lasterror();
        return false;
    }
    return true;
}

bool BdsModule::test(const std::vector<double> &x, int M, double eps, std::vector<double> *w, std::string *error)
{
    OxValue args[3] = {};
    /* the series stays one host value, refilled in place, as a long run of
     * tests on one length would keep it */
    if (OxTypeCode(&series_, 0) != OX_MATRIX || OxMatc(&series_, 0) != static_cast<int>(x.size())) {
        if (ox_setmatrix(&series_, 1, static_cast<int>(x.size()), x.data()) != 0) {
            *error = ox_lasterror();
            return false;
        }
    } else {
        for (size_t i = 0; i < x.size(); i++)
            OxMat(&series_, 0)[0][i] = x[i];
    }
    args[0] = series_;
    ox_setint(&args[1], M);
    ox_setdouble(&args[2], eps);
    OxValue rtn{};
    // The integer 0 is a marker: a call that sets no result leaves it there and fails the matrix
    // test below.
    ox_setint(&rtn, 0);
    int status = ox_call(test_, "TestBds_C", &rtn, args, 3);
    // A good result is one row of M - 1 values, so four for M = 5.
    if (status != 0 || OxTypeCode(&rtn, 0) != OX_MATRIX || OxMatr(&rtn, 0) != 1 || OxMatc(&rtn, 0) != M - 1) {
        *error = status != 0 ? ox_lasterror() : "TestBds_C returned no statistics";
        ox_clear(&rtn);
        return false;
    }
    w->assign(OxMat(&rtn, 0)[0], OxMat(&rtn, 0)[0] + OxMatc(&rtn, 0));
    ox_clear(&rtn);
    return true;
}

void BdsModule::release()
{
    if (free_) {
        OxValue rtn{};
        ox_call(free_, "BdsFree_C", &rtn, nullptr, 0);
    }
}

bool permutationp(BdsModule &mod, const std::vector<double> &x, int M, const std::vector<double> &eps,
                  const std::vector<std::vector<double>> &w, int B, std::uint64_t seed,
                  std::vector<std::vector<double>> *perm, std::string *error, Progress *bar)
{
    // Index e picks the eps of a test; the bar advances by eps.size() at a time, so by 3 with
    // three eps values.
    return permpvalues(
        x, w, B, seed, [&](const std::vector<double> &y, std::size_t e, std::vector<double> *wb) {
            return mod.test(y, M, eps[e], wb, error);
        },
        [&](int) { bar->step(static_cast<std::int64_t>(eps.size())); }, perm);
}
