/*
 * velmora: the BDS test of a series from the command line.
 *
 * Loads velmora.so through the stand-in host (beside this program, in the
 * install tree, or from --module) and calls TestBds_C by name for each
 * radius, exactly as the Ox interpreter would.
 */
#include <getopt.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../stat/sd.h"
#include "bds.h"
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
    "      --module PATH     the module file to load\n"
    "  -h, --help            this text\n"
    "      --version         the version\n"
    "\n"
    "Input: numbers one per line, or a table delimited by commas, tabs,\n"
    "semicolons or spaces, with an optional header line.  Blank lines and\n"
    "lines starting with '#' are skipped.\n";

[[noreturn]] static void die(int status, const std::string &msg)
{
    std::fprintf(stderr, "velmora: %s\n", msg.c_str());
    std::exit(status);
}

[[noreturn]] static void badoption(const std::string &msg)
{
    die(2, msg + " (see velmora --help)");
}

static long integer(const char *opt, const char *text, long lo, long hi)
{
    char *end;
    errno = 0;
    long v = std::strtol(text, &end, 10);
    if (*text == '\0' || *end != '\0' || errno == ERANGE || v < lo || v > hi)
        badoption(std::string(opt) + " wants a whole number from " + std::to_string(lo) + " to " +
                  std::to_string(hi) + ", not '" + text + "'");
    return v;
}

static std::vector<double> radii(const char *opt, const std::string &text)
{
    std::vector<double> out;
    size_t pos = 0;
    while (true) {
        size_t comma = text.find(',', pos);
        std::string item = text.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
        char *end;
        double v = std::strtod(item.c_str(), &end);
        if (item.empty() || *end != '\0' || !std::isfinite(v) || v < 0)
            badoption(std::string(opt) + " wants radii of zero or more, not '" + item + "'");
        out.push_back(v);
        if (comma == std::string::npos)
            return out;
        pos = comma + 1;
    }
}

static bool exists(const std::string &path)
{
    return access(path.c_str(), R_OK) == 0;
}

/* velmora.so beside this program, or in the install tree's lib/velmora. */
static std::string findmodule()
{
    char self[4096];
    ssize_t len = readlink("/proc/self/exe", self, sizeof self - 1);
    if (len <= 0)
        die(1, "cannot find velmora.so: give --module PATH");
    self[len] = '\0';
    std::string dir(self);
    dir = dir.substr(0, dir.rfind('/'));
    for (const std::string &p : {dir + "/velmora.so", dir + "/../lib/velmora/velmora.so"})
        if (exists(p))
            return p;
    die(1, "cannot find velmora.so beside " + dir + " or in " + dir + "/../lib/velmora: give --module PATH");
}

int main(int argc, char **argv)
{
    int M = 5, B = 0;
    std::uint64_t seed = 1;
    std::vector<double> eps, epssd;
    bool haveeps = false, havesd = false;
    SeriesInput in{"-", ""};
    Format format = Format::table;
    std::string module;

    enum { SEED = 256, MODULE, VERSION };
    static const option longopts[] = {
        {"max-dim", required_argument, nullptr, 'm'},
        {"eps", required_argument, nullptr, 'e'},
        {"eps-sd", required_argument, nullptr, 's'},
        {"column", required_argument, nullptr, 'c'},
        {"format", required_argument, nullptr, 'f'},
        {"permutations", required_argument, nullptr, 'p'},
        {"seed", required_argument, nullptr, SEED},
        {"module", required_argument, nullptr, MODULE},
        {"help", no_argument, nullptr, 'h'},
        {"version", no_argument, nullptr, VERSION},
        {nullptr, 0, nullptr, 0},
    };
    opterr = 0;
    int opt;
    while ((opt = getopt_long(argc, argv, ":m:e:s:c:f:p:h", longopts, nullptr)) != -1) {
        switch (opt) {
        case 'm':
            M = static_cast<int>(integer("--max-dim", optarg, 2, 16));
            break;
        case 'e':
            eps = radii("--eps", optarg);
            haveeps = true;
            break;
        case 's':
            epssd = radii("--eps-sd", optarg);
            havesd = true;
            break;
        case 'c':
            in.column = optarg;
            break;
        case 'f': {
            std::string f = optarg;
            if (f == "table")
                format = Format::table;
            else if (f == "csv")
                format = Format::csv;
            else if (f == "json")
                format = Format::json;
            else
                badoption("--format wants table, csv or json, not '" + f + "'");
            break;
        }
        case 'p':
            B = static_cast<int>(integer("--permutations", optarg, 0, 10000000));
            break;
        case SEED:
            seed = static_cast<std::uint64_t>(integer("--seed", optarg, 0, 2147483647L));
            break;
        case MODULE:
            module = optarg;
            break;
        case 'h':
            std::fputs(usage, stdout);
            return 0;
        case VERSION:
            std::printf("velmora %s\n", VELMORA_VERSION);
            return 0;
        case ':':
            badoption(std::string("option ") + argv[optind - 1] + " needs a value");
        default:
            badoption(std::string("unknown option ") + argv[optind - 1]);
        }
    }
    if (haveeps && havesd)
        badoption("--eps and --eps-sd do not go together");
    if (!haveeps && !havesd)
        epssd = {1.5};
    if (optind < argc)
        in.name = argv[optind++];
    if (optind < argc)
        badoption(std::string("one series at a time: unexpected ") + argv[optind]);

    std::vector<double> x;
    std::string error;
    if (!readseries(in, &x, &error))
        die(2, error);
    int n = static_cast<int>(x.size()), N = n - M + 1;
    std::string source = in.name == "-" ? "<stdin>" : in.name;
    if (N < 3)
        die(2, source + ": " + std::to_string(n) + " values; M = " + std::to_string(M) + " needs at least " +
                   std::to_string(M + 2));

    if (havesd || !haveeps) {
        double sd = samplesd(x.data(), n);
        for (double s : epssd)
            eps.push_back(s * sd);
    }

    BdsModule mod;
    if (!mod.load(module.empty() ? findmodule() : module, &error))
        die(1, error);

    std::vector<std::vector<double>> w(eps.size()), perm;
    for (size_t e = 0; e < eps.size(); e++)
        if (!mod.test(x, M, eps[e], &w[e], &error))
            die(1, error);
    if (B > 0 && !permutationp(mod, x, M, eps, w, B, seed, &perm, &error))
        die(1, error);

    Report r{source, n, M, N, B, {}};
    for (size_t e = 0; e < eps.size(); e++)
        for (int m = 2; m <= M; m++) {
            double stat = w[e][m - 2];
            bool bysd = !epssd.empty();
            r.rows.push_back({eps[e], bysd ? epssd[e] : NAN, bysd, m, stat, std::erfc(std::fabs(stat) / std::sqrt(2.0)),
                              B > 0 ? perm[e][m - 2] : NAN});
        }
    writereport(stdout, r, format);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
