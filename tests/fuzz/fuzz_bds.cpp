/*
 * Coverage-guided fuzzing of the module as the interpreter calls it.
 *
 * Input bytes: M (-2 ... 20), a radius, flags (a refused call first, a
 * release first, non-finite values allowed), then two bytes per value: a
 * kind and a byte.  The top five bits of the first two kind bytes, which
 * the values leave alone, choose a shape of small tiles and several
 * threads.  Every outcome is checked: a refused M prints its line and
 * leaves the return value alone; otherwise every W(m) equals the
 * definition oracle bit for bit, and every kernel set the processor runs,
 * at the default tiles and at the input's small ones, gives the portable
 * set's K, C(1) and every C(m), as the reference routine does for finite
 * series; a refused argument abandons the call and the next call is
 * served.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "../../corr/fkc.h"
#include "../../corr/kernels.h"
#include "../../standin/standin.h"
#include "../support/capture.h"
#include "../support/oracle.h"

static OxModule *mod; /* loaded once, for the whole run */
static OxFunction test, release;

[[noreturn]] static void fault(const std::string &what, double a = 0, double b = 0)
{
    std::fprintf(stderr, "fault: %s (%.17g vs %.17g)\n", what.c_str(), a, b);
    std::abort();
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    /* the reference routine's progress lines go nowhere */
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    close(null);
    ox_quiet(1); /* every refused call would print its line */
    mod = ox_load(VELMORA_MODULE);
    if (!mod || !(test = ox_find(mod, "TestBds_C")) || !(release = ox_find(mod, "BdsFree_C"))) {
        std::fprintf(stderr, "%s\n", ox_lasterror());
        std::exit(1);
    }
    return 0;
}

static double value(std::uint8_t kind, std::uint8_t b, bool special)
{
    switch (kind & 7) {
    case 5: /* signed zeros and subnormals */
        return (b & 1 ? -1.0 : 1.0) * (b >> 1) * std::numeric_limits<double>::denorm_min();
    case 6: /* huge: differences overflow */
        return (b & 1 ? -1.0 : 1.0) * std::numeric_limits<double>::max() * ((b >> 1) / 127.0);
    case 7:
        if (special) {
            const double s[] = {HUGE_VAL, -HUGE_VAL, std::numeric_limits<double>::quiet_NaN(), -0.0};
            return s[b & 3];
        }
        [[fallthrough]];
    default: /* a grid of 0.25: ties, and differences equal to the radius */
        return 0.25 * (b % 17) - 2.0;
    }
}

static double radius(std::uint8_t b)
{
    const double special[] = {0.0, -0.5, std::numeric_limits<double>::quiet_NaN(), HUGE_VAL, -HUGE_VAL, 1e-310};
    return b < 6 ? special[b] : 0.25 * (b % 24);
}

/* Tiles of 3 ... 8 rows by 1 ... 3 words on 2 ... 4 threads, each thread
 * earned by any work, so that short series reach the threaded sweep, with
 * one of the kernel sets the processor runs. */
static fkcsettings smalltiles(const std::uint8_t *data, size_t size)
{
    unsigned a = size > 4 ? data[3] >> 3 : 0, b = size > 6 ? data[5] >> 3 : 0;
    unsigned v = a | b << 5;
    fkcsettings s{};
    s.tilerows = 3 + static_cast<int>(v % 6);
    s.tilewords = 1 + static_cast<int>(v / 6 % 3);
    s.threads = 2 + static_cast<int>(v / 18 % 3);
    s.perthread = 1;
    int count;
    const kernels *const *sets = allkernels(&count);
    s.kern = sets[v / 54 % static_cast<unsigned>(count)];
    return s;
}

struct integrals {
    double k, c[18];
};

static integrals fast(const fkcsettings &set, const std::vector<double> &x, int M, double eps)
{
    integrals r;
    workspace *w = workspace_new(&set);
    fkc(w, x.data(), static_cast<int>(x.size()), &r.k, r.c, M, M - 1, eps);
    workspace_free(w);
    return r;
}

static void same(const integrals &got, const integrals &want, int M, const std::string &what)
{
    if (!samedouble(got.k, want.k))
        fault("K: " + what, got.k, want.k);
    for (int m = 1; m <= M; m++)
        if (!samedouble(got.c[m], want.c[m]))
            fault("C(" + std::to_string(m) + "): " + what, got.c[m], want.c[m]);
}

/* Every kernel set at the default tiles, and the set the input picks at
 * its small tiles on several threads, against the portable set at the
 * default tiles; the reference routine against it where it holds, on
 * numbers only.  (One threaded call an input: a thread costs more to make
 * under the sanitizers than the short sweep it runs.) */
static void checkfast(const std::vector<double> &x, int M, double eps, const fkcsettings &small, bool finite)
{
    int count;
    const kernels *const *sets = allkernels(&count);
    fkcsettings plain{};
    plain.kern = sets[0];
    integrals want = fast(plain, x, M, eps);
    for (int s = 1; s < count; s++) {
        plain.kern = sets[s];
        same(fast(plain, x, M, eps), want, M, std::string(sets[s]->name) + " vs portable");
    }
    same(fast(small, x, M, eps), want, M,
         std::string(small.kern->name) + " on tiles of " + std::to_string(small.tilerows) + " by " +
             std::to_string(small.tilewords) + ", " + std::to_string(small.threads) + " threads, vs portable");
    if (finite) {
        integrals slow;
        workspace *w = workspace_new(nullptr);
        fkc_slow(w, x.data(), static_cast<int>(x.size()), &slow.k, slow.c, M, M - 1, eps);
        workspace_free(w);
        same(want, slow, M, "fkc vs fkc_slow");
    }
}

static int call(std::vector<OxValue> &args, OxValue *rtn)
{
    return ox_call(test, "TestBds_C", rtn, args.data(), static_cast<int>(args.size()));
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, size_t size)
{
    if (size < 3)
        return 0;
    int M = data[0] % 23 - 2;
    double eps = radius(data[1]);
    std::uint8_t flags = data[2];
    std::vector<double> x;
    for (size_t p = 3; p + 1 < size && x.size() < 250; p += 2)
        x.push_back(value(data[p], data[p + 1], flags & 4));
    int n = static_cast<int>(x.size());

    std::vector<OxValue> args(3);
    ox_setmatrix(&args[0], 1, n, x.data());
    ox_setint(&args[1], M);
    ox_setdouble(&args[2], eps);

    if (flags & 1) {
        /* refused: the series as a column, M as a double, or no eps */
        std::vector<OxValue> bad(3);
        int how = (flags >> 4) % 3;
        if (how == 0 && n > 1)
            ox_setmatrix(&bad[0], n, 1, x.data());
        else
            ox_setmatrix(&bad[0], 1, n, x.data());
        if (how == 1 || (how == 0 && n <= 1))
            ox_setdouble(&bad[1], M);
        else
            ox_setint(&bad[1], M);
        ox_setdouble(&bad[2], eps);
        if (how == 2)
            bad.pop_back();
        OxValue rtn{};
        if (call(bad, &rtn) != -1 || OxTypeCode(&rtn, 0) == OX_MATRIX)
            fault("a refused argument was not abandoned");
        for (OxValue &v : bad)
            ox_clear(&v);
    }
    if (flags & 2) {
        OxValue rtn{};
        ox_call(release, "BdsFree_C", &rtn, nullptr, 0);
    }

    OxValue rtn{};
    ox_setint(&rtn, 12345);
    bool refused = M < 1 || M > 16;
    int status = 0;
    std::string out; /* only a refused M writes anything */
    if (refused)
        out = capture([&] { status = call(args, &rtn); });
    else
        status = call(args, &rtn);
    if (status != 0)
        fault("call abandoned");
    if (refused) {
        if (out != "TestBds_C: M must lie between 1 and 16\n" || OxTypeCode(&rtn, 0) != OX_INT || OxInt(&rtn, 0) != 12345)
            fault("refused M");
    } else {
        if (OxTypeCode(&rtn, 0) != OX_MATRIX || OxMatr(&rtn, 0) != 1 || OxMatc(&rtn, 0) != M - 1)
            fault("result shape");
        std::vector<double> want = oracle_bds(x, M, eps);
        for (int m = 0; m < M - 1; m++)
            if (!samedouble(OxMat(&rtn, 0)[0][m], want[m]))
                fault("W differs from the oracle", OxMat(&rtn, 0)[0][m], want[m]);

        bool finite = true;
        for (double v : x)
            finite = finite && std::isfinite(v);
        checkfast(x, M, eps, smalltiles(data, size), finite);
    }
    ox_clear(&rtn);
    for (OxValue &v : args)
        ox_clear(&v);
    return 0;
}
