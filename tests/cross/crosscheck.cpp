/*
 * The same table of BDS calls on every platform: each W(m) printed as the
 * bits of its double, so that the outputs of the Linux and the Windows
 * builds can be compared byte for byte, and calls with values laid out at
 * the interpreter's offsets, checked against the definition oracle (the
 * exit status is 1 when one differs).
 *
 *   crosscheck MODULE     (velmora.so, or velmora.dll under Windows or Wine)
 */
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "../../standin/standin.h"
#include "../support/oracle.h"
#include "../support/rawcall.h"
#include "../support/seeded.h"

static OxFunction test, release;

static void bds(const char *label, const std::vector<double> &x, int M, double eps)
{
    OxValue args[3] = {};
    ox_setmatrix(&args[0], 1, static_cast<int>(x.size()), x.data());
    ox_setint(&args[1], M);
    ox_setdouble(&args[2], eps);
    OxValue rtn{};
    ox_setint(&rtn, -1);
    std::fflush(stdout);
    int status = ox_call(test, "TestBds_C", &rtn, args, 3);
    std::fflush(stdout);
    std::printf("%s n=%zu M=%d eps=%016" PRIx64 ": status %d", label, x.size(), M,
                [&] { std::uint64_t b; std::memcpy(&b, &eps, 8); return b; }(), status);
    if (OxTypeCode(&rtn, 0) == OX_MATRIX) {
        std::printf(" %dx%d", OxMatr(&rtn, 0), OxMatc(&rtn, 0));
        for (int j = 0; j < OxMatc(&rtn, 0); j++) {
            std::uint64_t b;
            std::memcpy(&b, &OxMat(&rtn, 0)[0][j], 8);
            std::printf(" %016" PRIx64, b);
        }
    } else {
        std::printf(" type %d value %d", rtn.type, OxInt(&rtn, 0));
    }
    std::printf("\n");
    ox_clear(&rtn);
    for (OxValue &a : args)
        ox_clear(&a);
}

/* A series passed as a column: the host's size check abandons the call. */
static void column(const std::vector<double> &x)
{
    OxValue args[3] = {};
    ox_setmatrix(&args[0], static_cast<int>(x.size()), 1, x.data());
    ox_setint(&args[1], 3);
    ox_setdouble(&args[2], 0.5);
    OxValue rtn{};
    ox_setint(&rtn, -1);
    int status = ox_call(test, "TestBds_C", &rtn, args, 3);
    std::printf("column n=%zu: status %d type %d: %s\n", x.size(), status, rtn.type, ox_lasterror());
    ox_clear(&rtn);
    for (OxValue &a : args)
        ox_clear(&a);
}

/* The bits of a double, for output that compares byte for byte. */
static std::uint64_t bits(double d)
{
    std::uint64_t b;
    std::memcpy(&b, &d, 8);
    return b;
}

static int rawfaults; /* raw calls that differ from the oracle */

/* Values laid out as raw bytes at the interpreter's offsets (rawcall.h):
 * the result, the host calls, and whether W is the oracle's bit for bit. */
static void raw(const char *label, const std::vector<double> &x, bool column, int M, double eps, bool inteps)
{
    std::fflush(stdout);
    RawOutcome o = rawbds(test, x, column, M, eps, inteps);
    std::fflush(stdout);
    bool served = o.status == 0 && M >= 1 && M <= 16;
    bool same = o.argsintact && o.epsintact && (served ? (o.type & 0xff) == 3 : o.rtnintact);
    if (served) {
        std::vector<double> want = oracle_bds(x, M, eps);
        same = same && o.rows == 1 && o.cols == M - 1 && o.w.size() == want.size();
        for (size_t m = 0; same && m < want.size(); m++)
            same = bits(o.w[m]) == bits(want[m]);
    }
    std::printf("raw %s n=%zu M=%d: status %d type %d %dx%d", label, x.size(), M, o.status, o.type & 0xff, o.rows, o.cols);
    for (double w : o.w)
        std::printf(" %016" PRIx64, bits(w));
    std::printf(" calls %s: %s%s\n", o.calls.c_str(), same ? "ok" : "WRONG", o.error.empty() ? "" : (" " + o.error).c_str());
    rawfaults += !same;
}

static void free_()
{
    OxValue rtn{};
    ox_call(release, "BdsFree_C", &rtn, nullptr, 0);
    std::printf("BdsFree_C\n");
}

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: crosscheck MODULE\n");
        return 2;
    }
    OxModule *mod = ox_load(argv[1]);
    if (!mod || !(test = ox_find(mod, "TestBds_C")) || !(release = ox_find(mod, "BdsFree_C"))) {
        std::fprintf(stderr, "%s\n", ox_lasterror());
        return 1;
    }
    free_(); /* before any call */

    /* seeded series, radii below, near and above the spread */
    Rng pick(2026);
    for (int trial = 0; trial < 40; trial++) {
        int n = 40 + pick.below(400);
        int M = 1 + pick.below(16);
        const double radii[] = {0.05, 0.3, 0.8, 1.5, 4.0};
        bds("normal", normalseries(trial, n), M, radii[pick.below(5)]);
    }
    /* ties, and differences exactly equal to eps */
    for (int seed = 0; seed < 8; seed++)
        for (double eps : {0.0, 0.5, 1.0, -0.5})
            bds("tied", tiedseries(seed, 150 + 31 * seed), 2 + 2 * seed, eps);
    /* the smallest sizes, M = 1 and M = 16 */
    for (int n = 0; n <= 5; n++)
        for (int M : {1, 2, 3, 16})
            bds("small", tiedseries(n, n), M, 0.5);
    bds("m16", normalseries(99, 1200), 16, 1.0);
    bds("long", normalseries(98, 2000), 5, 0.4);
    bds("threaded", normalseries(97, 20000), 16, 1.0);
    /* NaN and infinities */
    std::vector<double> x = normalseries(7, 80);
    x[2] = INFINITY;
    x[9] = -INFINITY;
    x[30] = NAN;
    x[31] = INFINITY;
    x[60] = NAN;
    for (double eps : {0.0, 0.7, static_cast<double>(INFINITY), static_cast<double>(NAN)})
        bds("nonfinite", x, 4, eps);
    /* a refused shape, then a call served as usual */
    column(normalseries(5, 30));
    bds("after-column", normalseries(5, 30), 3, 0.5);
    /* M refused */
    bds("refused", x, 0, 0.5);
    bds("refused", x, 17, 0.5);
    /* lengths that change, and calls after a release */
    for (int n : {300, 120, 300, 7})
        bds("length", normalseries(n, n), 6, 0.6);
    free_();
    bds("after-free", normalseries(300, 300), 6, 0.6);
    free_();
    free_();
    bds("after-free", normalseries(120, 120), 6, 0.6);
    free_();
    /* the interpreter's layout, byte by byte */
    raw("row", normalseries(11, 200), false, 5, 0.8, false);
    raw("row", normalseries(12, 300), false, 16, 1.0, false);
    raw("integer-eps", normalseries(13, 150), false, 4, 1, true);
    raw("m1", normalseries(14, 40), false, 1, 0.5, false);
    raw("column", normalseries(15, 30), true, 3, 0.5, false);
    raw("refused", normalseries(16, 30), false, 17, 0.5, false);
    free_();
    ox_unload(mod);
    if (rawfaults)
        std::fprintf(stderr, "%d raw calls differ from the interpreter's layout or the oracle\n", rawfaults);
    return rawfaults ? 1 : 0;
}
