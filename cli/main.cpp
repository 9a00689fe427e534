/*
 * velmora: the BDS test of a series from the command line, through the
 * same routines as the Ox module, linked in.
 */
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bds.h"
#include "failure.h"
#include "options.h"
#include "radius.h"
#include "report.h"
#include "series.h"

#ifndef VELMORA_VERSION
#define VELMORA_VERSION "unknown"
#endif

static const char usage[] =
    "usage: velmora [options] [FILE]\n"
    "The BDS test of the series in FILE ('-' or nothing: standard input).\n"
    "\n"
    "  -m, --max-dim M       largest embedding dimension, 2 ... 16 (default 5)\n"
    "  -e, --eps LIST        radius in the series' units; a comma-separated list\n"
    "                        runs one test per radius\n"
    "  -s, --eps-sd LIST     radius as multiples of the sample standard deviation\n"
    "                        (default 1.5); not together with --eps\n"
    "  -c, --column K        column K (1-based), or the column headed K\n"
    "  -f, --format FMT      table (default), csv or json\n"
    "  -p, --permutations B  add a permutation p-value from B reorderings\n"
    "      --seed S          seed of the reorderings (default 1)\n"
    "  -t, --threads N       use at most N threads (default: every core)\n"
    "  -h, --help            this text\n"
    "      --version         the version\n"
    "\n"
    "Input: numbers one per line, or a table delimited by tabs, semicolons\n"
    "(with decimal commas or points), commas or spaces, every row as wide as\n"
    "the first, with an optional header line.  Lines starting with '#' are\n"
    "skipped, and blank lines before and after the values; a blank line or an\n"
    "error value (#N/A) among them is a missing value, refused.\n";

[[noreturn]] static void die(int status, const std::string &msg)
{
    std::fprintf(stderr, "velmora: %s\n", msg.c_str());
    std::exit(status);
}

/* Standard output flushed; a write that failed at any point is reported. */
static int finish()
{
    errno = 0;
    if (std::fflush(stdout) == 0 && !std::ferror(stdout))
        return 0;
    std::fprintf(stderr, "velmora: writing output: %s\n", errno ? std::strerror(errno) : "write error");
    return 1;
}

static std::vector<double> readinput(const Options &o)
{
    std::vector<double> x;
    std::string error;
    doing("reading " + sourcename(o.in.name));
    if (!readseries(o.in, &x, &error))
        die(2, error);
    if (static_cast<long>(x.size()) < o.M + 2)
        die(2, sourcename(o.in.name) + ": " + std::to_string(x.size()) + " values; M = " +
                   std::to_string(o.M) + " needs at least " + std::to_string(o.M + 2));
    return x;
}

struct Results {
    std::vector<std::vector<double>> w, perm; /* [radius][m - 2] */
};

static Results runtests(const Options &o, const std::vector<double> &x, const std::vector<double> &eps)
{
    Results r{std::vector<std::vector<double>>(eps.size()), {}};
    /* one step per call: each radius for the series, then per reordering */
    doing("running the test");
    Progress bar(calls(eps.size(), o.permutations));
    fkcsettings set{};
    set.threads = o.threads;
    workspace *work = workspace_new(&set);
    for (size_t e = 0; e < eps.size(); e++) {
        r.w[e] = bdstest(work, x, o.M, eps[e]);
        bar.step();
    }
    workspace_free(work);
    if (o.permutations > 0)
        r.perm = permutationp(x, o.M, eps, r.w, o.permutations, o.seed, o.threads, &bar);
    return r;
}

static Report report(const Options &o, int n, const std::vector<double> &eps, const Results &res)
{
    int N = n - o.M + 1;
    Report r{o.in.name == "-" ? "<stdin>" : o.in.name, n, o.M, N, o.permutations, {}};
    for (size_t e = 0; e < eps.size(); e++)
        for (int m = 2; m <= o.M; m++) {
            double stat = res.w[e][m - 2];
            r.rows.push_back({eps[e], o.bysd ? o.epssd[e] : NAN, o.bysd, m, stat,
                              std::erfc(std::fabs(stat) / std::sqrt(2.0)),
                              o.permutations > 0 ? res.perm[e][m - 2] : NAN});
        }
    return r;
}

static int program(int argc, char **argv)
{
    Options o;
    std::string error;
    if (!parseoptions(argc, argv, &o, &error))
        die(2, error + " (see velmora --help)");
    if (o.action == Options::help)
        std::fputs(usage, stdout);
    if (o.action == Options::version)
        std::printf("velmora %s\n", VELMORA_VERSION);
    if (o.action != Options::test)
        return finish();

    std::vector<double> x = readinput(o), eps;
    doing("finding the radii");
    if (!radii(o, x, &eps, &error))
        die(2, error);
    Results res = runtests(o, x, eps);
    doing("writing the results");
    int n = static_cast<int>(x.size());
    for (double e : eps) {
        std::string note = degenerate(x, n - o.M + 1, e);
        if (!note.empty())
            std::fprintf(stderr, "velmora: %s\n", note.c_str());
    }
    writereport(stdout, report(o, n, eps, res), o.format);
    return finish();
}

/* Whatever fails, one line and a status: nothing escapes to abort. */
int main(int argc, char **argv)
{
    try {
        return program(argc, argv);
    } catch (...) {
        return unexpected();
    }
}
