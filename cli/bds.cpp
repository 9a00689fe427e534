#include "bds.h"

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>

BdsModule::~BdsModule()
{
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
    if (series_.type != OX_MATRIX || series_.cols != static_cast<int>(x.size())) {
        if (ox_setmatrix(&series_, 1, static_cast<int>(x.size()), x.data()) != 0) {
            *error = ox_lasterror();
            return false;
        }
    } else {
        for (size_t i = 0; i < x.size(); i++)
            series_.v.m[0][i] = x[i];
    }
    args[0] = series_;
    ox_setint(&args[1], M);
    ox_setdouble(&args[2], eps);
    OxValue rtn{};
    ox_setint(&rtn, 0);
    int status = ox_call(test_, "TestBds_C", &rtn, args, 3);
    if (status != 0 || rtn.type != OX_MATRIX || rtn.rows != 1 || rtn.cols != M - 1) {
        *error = status != 0 ? ox_lasterror() : "TestBds_C returned no statistics";
        ox_clear(&rtn);
        return false;
    }
    w->assign(rtn.v.m[0], rtn.v.m[0] + rtn.cols);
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

namespace {

struct Rng {
    std::uint64_t state;
    std::uint64_t next()
    {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    /* uniform on 0 ... k - 1, without modulo bias */
    std::uint64_t below(std::uint64_t k)
    {
        std::uint64_t limit = UINT64_MAX - UINT64_MAX % k;
        std::uint64_t r;
        do
            r = next();
        while (r >= limit);
        return r % k;
    }
};

class Progress {
  public:
    explicit Progress(int total) : total_(total), on_(total > 0 && isatty(2)), begin_(clock::now()) {}
    ~Progress()
    {
        if (on_)
            std::fprintf(stderr, "\r%*s\r", 60, "");
    }
    void step(int done)
    {
        if (!on_)
            return;
        auto now = clock::now();
        if (done < total_ && now - shown_ < std::chrono::milliseconds(100))
            return;
        shown_ = now;
        double spent = std::chrono::duration<double>(now - begin_).count();
        double left = done > 0 ? spent * (total_ - done) / done : 0;
        int width = 30, filled = static_cast<int>(static_cast<long>(width) * done / total_);
        std::fprintf(stderr, "\r[%.*s%*s] %d/%d  %.0fs left ", filled, "##############################",
                     width - filled, "", done, total_, std::ceil(left));
        std::fflush(stderr);
    }

  private:
    using clock = std::chrono::steady_clock;
    int total_;
    bool on_;
    clock::time_point begin_, shown_{};
};

} // namespace

bool permutationp(BdsModule &mod, const std::vector<double> &x, int M, const std::vector<double> &eps,
                  const std::vector<std::vector<double>> &w, int B, std::uint64_t seed,
                  std::vector<std::vector<double>> *perm, std::string *error)
{
    std::vector<std::vector<long>> hits(eps.size(), std::vector<long>(M - 1, 0));
    std::vector<double> y = x, wb;
    Rng rng{seed};
    Progress bar(B);
    for (int b = 0; b < B; b++) {
        for (size_t i = y.size(); i > 1; i--)
            std::swap(y[i - 1], y[rng.below(i)]);
        for (size_t e = 0; e < eps.size(); e++) {
            if (!mod.test(y, M, eps[e], &wb, error))
                return false;
            for (int m = 0; m < M - 1; m++)
                hits[e][m] += std::fabs(wb[m]) >= std::fabs(w[e][m]);
        }
        bar.step(b + 1);
    }
    perm->assign(eps.size(), std::vector<double>(M - 1));
    for (size_t e = 0; e < eps.size(); e++)
        for (int m = 0; m < M - 1; m++)
            (*perm)[e][m] = std::isnan(w[e][m]) ? NAN : (1.0 + hits[e][m]) / (B + 1.0);
    return true;
}
