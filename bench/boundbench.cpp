/*
 * Benchmark of the band against its compute bound: the work a call cannot
 * skip, priced at this machine's loop speeds.  For N points and M:
 *   dimension 1  every pair bit, N(N - 1)/2 of them, 16 per rank compare;
 *   raise        for m = 2 ... M, every 15-pair word non-zero at m - 1,
 *                ANDed and counted 16 words per vector (the survival
 *                counts found from the definition by this benchmark);
 *   serial step  an exact bucket sort and vectorised two-pointer windows
 *                (ranks and S1 too), timed on one thread, and on all
 *                threads taken to scale as the AND loop does.
 * Nothing is charged for tiles, warm-up rows, thread start, join or
 * waiting.  The core is fkccount in-process (the profiled copy of the
 * routines for its stages), medians of interleaved rounds, on workspaces
 * that keep their threads as the front ends' do (made before timing); a
 * line more shows the module's form, threads made and joined per call.
 *
 *   velmora_boundbench                n = 30,000 (one thread, all) and 250,000 (all), M = 16, eps = sd,
 *                                     then the whole program at n = 30,000 against its memory floor
 *                                     and at n = 5,000 beside a run that only starts
 *   velmora_boundbench --quick        n = 30,000 only
 *   velmora_boundbench --large        also n = 3,000,000 (all threads, at most 3 rounds; its
 *                                     definition counts take minutes)
 *   velmora_boundbench --kernels SET  the core on that kernel set (portable, popcnt, avx2, ...)
 *   velmora_boundbench --busy         as many busy processes as processors: one thread against all
 *   velmora_boundbench --rounds R     R interleaved rounds (default 11)
 */
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../corr/fkc.h"
#include "../corr/kernels.h"
#include "../corr/profile.h"
#include "../stat/sd.h"
#include "../tests/support/seeded.h"
#include "boundgrid.h"
#include "boundloops.h"
#include "boundprocess.h"
#include "boundserial.h"
#include "boundwhole.h"

using clk = std::chrono::steady_clock;

namespace {

constexpr int M = 16;

struct options {
    const kernels *kern = nullptr;
    bool quick = false, busy = false, large = false;
    int rounds = 11;
};

struct stages {
    double serial, dim1, raise, total;
};

double since(clk::time_point a)
{
    return std::chrono::duration<double>(clk::now() - a).count();
}

/* Field-by-field medians of per-round stage times. */
stages medians(const std::vector<stages> &r)
{
    auto of = [&](double stages::*f) {
        std::vector<double> v;
        for (const stages &s : r)
            v.push_back(s.*f);
        return median(v);
    };
    return {of(&stages::serial), of(&stages::dim1), of(&stages::raise), of(&stages::total)};
}

/* One round of the core: a whole call (serial step = setup, sort and
 * windows on the calling thread; band = the sweep after it) and a call
 * that makes dimension 1 alone; raise = band less that. */
stages corecall(workspace *w, const std::vector<double> &x, double eps, fkccounts *counts)
{
    double parts[PROF_STAGES];
    int n = static_cast<int>(x.size());
    profile_dim1only = false;
    profile_reset();
    auto a = clk::now();
    fkccount(w, x.data(), n, M, M - 1, eps, counts);
    double total = since(a);
    profile_read(parts);
    double serial = parts[PROF_SETUP] + parts[PROF_SORT] + parts[PROF_PAIRS], band = parts[PROF_RAISE];
    fkccounts spare;
    profile_dim1only = true;
    profile_reset();
    fkccount(w, x.data(), n, M, M - 1, eps, &spare);
    profile_read(parts);
    profile_dim1only = false;
    return {serial, parts[PROF_RAISE], band - parts[PROF_RAISE], total};
}

/* The fastest AND-and-count loop, one thread alone or each of all at once. */
double fastestand(const loopspeed *l, bool all)
{
    double best = 1e30;
    for (int k = 0; k < LOOP_ANDS; k++)
        best = std::min(best, all ? l[k].all : l[k].one);
    return best;
}

/* The bound on `threads` threads (1: the one-thread speeds). */
stages bound(int N, const survival &s, double serial1, const loopspeed *l, int threads)
{
    bool all = threads > 1;
    double pairs = 0.5 * N * (N - 1.0);
    double cmp = all ? l[LOOP_RANK].all : l[LOOP_RANK].one, andv = fastestand(l, all);
    double scale = all ? threads * fastestand(l, false) / andv : 1; /* the AND loop's speed-up */
    stages b{serial1 / scale, pairs / 16 * cmp / threads, s.work[GRAIN_WORD] / 16.0 * andv / threads, 0};
    b.total = b.serial + b.dim1 + b.raise;
    return b;
}

void printloops(const std::vector<std::vector<loopspeed>> &rounds, int threads, loopspeed *med)
{
    std::printf("\nloops on two 8 KB rows in L1, ns per 256-bit vector (16 words or 16 ranks), medians of %zu rounds:\n",
                rounds.size());
    std::printf("  %-48s %9s %12s\n", "", "1 thread", "each of all");
    for (int k = 0; k < LOOP_COUNT; k++) {
        std::vector<double> one, all;
        for (const std::vector<loopspeed> &r : rounds) {
            one.push_back(r[k].one);
            all.push_back(r[k].all);
        }
        med[k] = {median(one), median(all)};
        std::printf("  %-48s %9.3f %12.3f\n", loopnames[k], med[k].one * 1e9, med[k].all * 1e9);
    }
    std::printf("  the AND loop's speed-up on %d threads: %.1f\n", threads,
                threads * fastestand(med, false) / fastestand(med, true));
}

bool printsurvival(const survival &s, const fkccounts &c, std::int64_t serials1)
{
    bool same = s.t[1] == c.t[1] && serials1 == c.s1;
    for (int m = 2; m <= M; m++)
        same = same && s.t[m] == c.t[m];
    std::printf("survival from the definition: %lld words; pairs t[m] and words non-zero at m, m = 1 ... %d:\n",
                static_cast<long long>(s.words), M);
    for (int m = 1; m <= M; m++)
        std::printf("  m = %2d  t = %12lld  words = %11lld%s\n", m, static_cast<long long>(s.t[m]),
                    static_cast<long long>(s.alive[m]), s.t[m] == c.t[m] ? "" : "  (fkccount differs)");
    std::printf("  dimensions raised per word, of %d, skipping what is zero at m - 1 by:", M - 1);
    for (int g = 0; g < GRAINS; g++)
        std::printf(" %s %.2f%s", grainnames[g], static_cast<double>(s.work[g]) / static_cast<double>(s.words),
                    g + 1 < GRAINS ? "," : "\n");
    std::printf("  counts and S1 %s fkccount's\n", same ? "agree with" : "DIFFER FROM");
    return same;
}

void printstages(const char *name, const stages &core, const stages &b)
{
    auto cell = [](double c, double bd) { std::printf(" | %7.2f %7.2f %5.2f", c * 1e3, bd * 1e3, c / bd); };
    std::printf("%-18s", name);
    cell(core.serial, b.serial);
    cell(core.dim1, b.dim1);
    cell(core.raise, b.raise);
    cell(core.total, b.total);
    std::printf("\n");
}

fkcsettings settings(const options &o, int threads, bool keep)
{
    fkcsettings set{};
    set.threads = threads;
    set.kern = o.kern;
    set.keepthreads = keep;
    return set;
}

/* The workspaces of one size: one thread and all, threads kept, and all
 * with threads of each call's own. */
struct works {
    ownedwork one, all, percall;
    explicit works(const options &o)
        : one(settings(o, 1, true)), all(settings(o, 0, true)), percall(settings(o, 0, false))
    {
    }
};

/* Per-round figures of one size. */
struct rounds {
    std::vector<stages> core1, coreall, percall;
    std::vector<double> serial1;
    std::vector<std::vector<loopspeed>> loops;
};

/* Points from which a size takes at most 3 rounds. */
constexpr int FEWROUNDSFROM = 1000000;

int roundsof(const options &o, int n)
{
    return n >= FEWROUNDSFROM ? std::min(o.rounds, 3) : o.rounds;
}

/* Interleaved rounds of the core on one thread (when asked) and on all,
 * the bound's serial step and the loops. */
void measure(const options &o, const std::vector<double> &x, double eps, bool onethread, const works &w,
             rounds *r)
{
    int n = static_cast<int>(x.size());
    serialstep ser;
    fkccounts counts;
    for (int k = 0; k < roundsof(o, n); k++) {
        if (onethread)
            r->core1.push_back(corecall(w.one, x, eps, &counts));
        r->coreall.push_back(corecall(w.all, x, eps, &counts));
        r->percall.push_back(corecall(w.percall, x, eps, &counts));
        auto b = clk::now();
        runserial(&ser, x.data(), n, n - M + 1, eps);
        r->serial1.push_back(since(b));
        r->loops.emplace_back(LOOP_COUNT);
        looptimes(fkcthreads(nullptr), r->loops.back().data());
    }
}

/* One size: the survival counts checked against the core's, then the
 * loops and the stages of the core against the bound. */
bool sizecase(const options &o, int n, bool onethread)
{
    std::vector<double> x = normalseries(20261224 + n, n);
    double eps = samplesd(x.data(), n);
    int N = n - M + 1, all = fkcthreads(nullptr);
    std::printf("\n== n = %d, M = %d, eps = sample sd = %.6g, N = %d\n", n, M, eps, N);
    std::fflush(stdout);
    auto a = clk::now();
    survival s = survive(x, M, eps, all);
    std::printf("(definition counts on %d threads: %.1f s)\n", all, since(a));
    works w(o);
    int threads = fkcthreads(workspace_settings(w.all));
    fkccounts counts, percall;
    serialstep ser;
    std::int64_t s1 = runserial(&ser, x.data(), n, N, eps);
    /* makes the arrays, and the kept threads */
    fkccount(w.percall, x.data(), n, M, M - 1, eps, &percall);
    fkccount(w.all, x.data(), n, M, M - 1, eps, &counts);
    bool same = printsurvival(s, counts, s1) && std::is_sorted(ser.value.begin(), ser.value.end()) &&
                std::memcmp(&counts, &percall, sizeof counts) == 0;
    if (onethread) {
        fkccount(w.one, x.data(), n, M, M - 1, eps, &percall);
        same = same && std::memcmp(&counts, &percall, sizeof counts) == 0;
    }
    rounds r;
    measure(o, x, eps, onethread, w, &r);
    loopspeed med[LOOP_COUNT];
    printloops(r.loops, all, med);
    double ser1 = median(r.serial1);
    std::printf("\nper stage, ms: the core (fkccount, medians of %d interleaved rounds), the bound, core / bound\n",
                roundsof(o, n));
    std::printf("%-18s | %21s | %21s | %21s | %21s\n", "", "serial step", "dimension 1", "raise", "total");
    char name[64];
    if (onethread) {
        std::snprintf(name, sizeof name, "%dk, 1 thread", n / 1000);
        printstages(name, medians(r.core1), bound(N, s, ser1, med, 1));
    }
    std::snprintf(name, sizeof name, "%dk, %d threads", n / 1000, threads);
    stages b = bound(N, s, ser1, med, threads);
    printstages(name, medians(r.coreall), b);
    std::snprintf(name, sizeof name, "  threads per call");
    printstages(name, medians(r.percall), b);
    std::fflush(stdout);
    return same;
}

bool parse(int argc, char **argv, options *o)
{
    for (int a = 1; a < argc; a++) {
        std::string arg = argv[a];
        if (arg == "--quick")
            o->quick = true;
        else if (arg == "--large")
            o->large = true;
        else if (arg == "--busy")
            o->busy = true;
        else if (arg == "--rounds" && a + 1 < argc && std::atoi(argv[a + 1]) > 0)
            o->rounds = std::atoi(argv[++a]);
        else if (arg == "--kernels" && a + 1 < argc) {
            int count;
            const kernels *const *sets = allkernels(&count);
            std::string name = argv[++a];
            for (int k = 0; k < count; k++)
                if (name == sets[k]->name)
                    o->kern = sets[k];
            if (!o->kern) {
                std::fprintf(stderr, "velmora_boundbench: no kernel set '%s' runs here; sets:", name.c_str());
                for (int k = 0; k < count; k++)
                    std::fprintf(stderr, " %s", sets[k]->name);
                std::fprintf(stderr, "\n");
                return false;
            }
        } else {
            std::fprintf(stderr, "usage: velmora_boundbench [--quick | --large] [--busy] [--rounds R] [--kernels SET]\n");
            return false;
        }
    }
    return true;
}

void printmachine(const options &o)
{
    const char *chosen = pickkernels(nullptr)->name;
    int count;
    const kernels *const *sets = allkernels(&count);
    std::printf("velmora_boundbench: kernels %s (the processor's choice: %s); sets this processor runs:",
                o.kern ? o.kern->name : chosen, chosen);
    for (int k = 0; k < count; k++)
        std::printf(" %s", sets[k]->name);
    double load[3] = {0, 0, 0};
    getloadavg(load, 3);
    std::printf("\n%d threads for a call at these sizes; load average %.1f at the start\n", fkcthreads(nullptr),
                load[0]);
}

} // namespace

int main(int argc, char **argv)
{
    options o;
    if (!parse(argc, argv, &o))
        return 2;
    printmachine(o);
    if (!loopsrun()) {
        std::printf("the bound is priced in AVX2 loops, and this processor has no AVX2\n");
        return 0;
    }
    if (!loopscheck()) {
        std::printf("an AND-and-count loop of the bound miscounts\n");
        return 1;
    }
    if (o.busy) {
        busymode(M, o.rounds, o.kern);
        return 0;
    }
    bool same = sizecase(o, 30000, true);
    if (!o.quick)
        same = sizecase(o, 250000, false) && same;
    if (o.large)
        same = sizecase(o, 3000000, false) && same;
    wholeprogram(30000, M, o.rounds, o.kern);
    smallprogram(o.rounds);
    return same ? 0 : 1;
}
