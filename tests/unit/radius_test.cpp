/* The radii of each kind: the radius for a share of pairs against every
 * pair difference sorted, and each refusal with its message. */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../../stat/run.h"
#include "../../stat/radius.h"
#include "../../stat/sd.h"
#include "../support/seeded.h"

namespace {

/* The rule's test: count / total >= share, both taken as doubles, as a
 * user compares the C(1) the test reports with the share asked for. */
bool reaches(std::uint64_t count, double share, std::uint64_t total)
{
    return static_cast<double>(count) / static_cast<double>(total) >= share;
}

/* Every |x_i - x_j|, i < j < N, sorted. */
std::vector<double> alldistances(const std::vector<double> &x)
{
    std::vector<double> d;
    for (size_t i = 0; i < x.size(); i++)
        for (size_t j = i + 1; j < x.size(); j++)
            d.push_back(std::fabs(x[i] - x[j]));
    std::sort(d.begin(), d.end());
    return d;
}

/* pairs within r */
std::uint64_t within(const std::vector<double> &d, double r)
{
    return static_cast<std::uint64_t>(std::upper_bound(d.begin(), d.end(), r) - d.begin());
}

/* The least distance whose count reaches the share: the first of the
 * sorted distances at whose place the count reaches it. */
double oracle(const std::vector<double> &d, double share)
{
    std::uint64_t total = d.size();
    std::uint64_t lo = 0, hi = total - 1; /* the first place idx with idx + 1 reaching */
    while (lo < hi) {
        std::uint64_t mid = lo + (hi - lo) / 2;
        if (reaches(mid + 1, share, total))
            hi = mid;
        else
            lo = mid + 1;
    }
    return d[lo];
}

struct Series {
    const char *name;
    std::vector<double> x;
};

std::vector<double> made(int n, std::uint64_t seed, double (*value)(Rng &))
{
    Rng rng(seed);
    std::vector<double> x(n);
    for (double &v : x)
        v = value(rng);
    return x;
}

std::vector<Series> serieses()
{
    return {
        {"normal", normalseries(11, 1500)},
        {"uniform", made(1200, 12, [](Rng &r) { return r.uniform(); })},
        {"ties on a grid", tiedseries(13, 1500)},
        {"integers", made(1000, 14, [](Rng &r) { return double(r.below(50)); })},
        {"64 points", normalseries(15, 64)},
        {"two points", {0.25, -3.5}},
        {"three points", {1, 4, 2}},
        {"all equal", std::vector<double>(1000, 3.25)},
        {"two clusters", made(1000, 16, [](Rng &r) { return r.below(2) * 1e6 + r.uniform() * 1e-3; })},
        /* 1 - tiny rounds to 1 for many tiny values: different gaps, one double */
        {"mixed scales", made(800, 17, [](Rng &r) { return r.below(2) + r.uniform() * 1e-17; })},
    };
}

/* Shares for a series of `total` pairs: the least positive double, a
 * share below 1/total (the smallest distance), the common ones, k/total
 * with the doubles either side, 13/32 (exactly 63 * 13 pairs of 64 points)
 * and the largest double below 1 (the largest distance). */
std::vector<double> shares(std::uint64_t total)
{
    std::vector<double> s = {0x1p-1074, 1e-300, 0.5, 0.7, 0.999, 13.0 / 32, std::nextafter(1.0, 0.0)};
    for (std::uint64_t k : {std::uint64_t{1}, total / 3, total - 1}) {
        if (k == 0 || k >= total)
            continue;
        double q = static_cast<double>(k) / static_cast<double>(total);
        s.insert(s.end(), {q, std::nextafter(q, 0.0), std::nextafter(q, 1.0)});
    }
    return s;
}

} // namespace

TEST(PairsRadius, TheLeastDistanceThatReachesTheShare)
{
    for (const Series &c : serieses()) {
        std::vector<double> d = alldistances(c.x);
        int N = static_cast<int>(c.x.size());
        std::uint64_t total = d.size();
        for (double p : shares(total)) {
            double eps = pairsradius(c.x.data(), N, p);
            EXPECT_EQ(eps, oracle(d, p)) << c.name << ", share " << p;
            EXPECT_TRUE(reaches(within(d, eps), p, total)) << c.name << ", share " << p;
            EXPECT_FALSE(reaches(within(d, std::nextafter(eps, -1.0)), p, total)) << c.name << ", share " << p;
        }
    }
}

namespace {

/* A row of the table the front ends share: a series, its largest
 * dimension m, the shares and the radius the rule gives for each. */
struct Sharerow {
    std::string name;
    int m;
    std::vector<double> x, shares, eps;
};

std::vector<double> numbers(const std::string &list)
{
    std::istringstream in(list);
    std::vector<double> v;
    for (std::string w; in >> w;)
        v.push_back(std::stod(w));
    return v;
}

/* The fields of one line of the csv file, none quoted but those holding
 * a comma (none does). */
std::vector<std::string> fields(const std::string &line)
{
    std::vector<std::string> f;
    std::istringstream in(line);
    for (std::string w; std::getline(in, w, ',');)
        f.push_back(w);
    return f;
}

std::vector<Sharerow> sharetable()
{
    std::ifstream in(VELMORA_FIXTURES "/pairshares.csv");
    std::vector<Sharerow> rows;
    std::string line;
    std::getline(in, line); /* the heading */
    while (std::getline(in, line)) {
        std::vector<std::string> f = fields(line);
        if (f.size() == 5)
            rows.push_back({f[0], std::stoi(f[1]), numbers(f[2]), numbers(f[3]), numbers(f[4])});
    }
    return rows;
}

/* C(1) at radius eps as the front-end core reports it. */
double reportedc1(const std::vector<double> &x, int m, double eps)
{
    static const argnames names{"x", 1, "m", {"eps", "eps_sd", "eps_pairs", "eps_range"}, "permutations", "seed",
                                "permutations = 999"};
    bdsrequest rq;
    rq.maxdim = m;
    rq.kind = radiuskind::eps;
    rq.given = {eps};
    bdsreport r;
    std::string error;
    EXPECT_EQ(bdsreportrun(x.data(), static_cast<std::int64_t>(x.size()), rq, names, &r, &error), bdsoutcome::done)
        << error;
    return r.c1.empty() ? NAN : r.c1[0];
}

} // namespace

/* The decimal shares 0.05 ... 0.95, whose doubles lie either side of the
 * decimals, on small integer and rounded series: the table's radius, the
 * oracle's, and C(1) as reported reaching the share there and not at the
 * next smaller distance. */
TEST(PairsRadius, DecimalSharesAsCOneIsFormed)
{
    std::vector<Sharerow> rows = sharetable();
    ASSERT_EQ(rows.size(), 5u);
    for (const Sharerow &row : rows) {
        int N = static_cast<int>(row.x.size()) - row.m + 1;
        std::vector<double> points(row.x.begin(), row.x.begin() + N), d = alldistances(points);
        ASSERT_EQ(row.shares.size(), row.eps.size()) << row.name;
        for (size_t i = 0; i < row.shares.size(); i++) {
            double p = row.shares[i], eps = pairsradius(row.x.data(), N, p);
            EXPECT_EQ(eps, row.eps[i]) << row.name << ", share " << p;
            EXPECT_EQ(eps, oracle(d, p)) << row.name << ", share " << p;
            EXPECT_GE(reportedc1(row.x, row.m, eps), p) << row.name << ", share " << p;
            auto below = std::lower_bound(d.begin(), d.end(), eps);
            if (below != d.begin()) {
                EXPECT_LT(reportedc1(row.x, row.m, *(below - 1)), p) << row.name << ", share " << p;
            }
        }
    }
}

/* 91 equal points beside 1 ... 8101: 4095 of the 2^12 8191 pairs at 0, and
 * the share 2^-13 asks for 4095.5, so the radius is the next distance, 1.
 * (Too many pairs to sort; counted one by one instead.) */
TEST(PairsRadius, HalfAPairShortOfTheShare)
{
    std::vector<double> x(91, 0.0);
    for (int v = 1; v <= 8101; v++)
        x.push_back(v);
    int N = static_cast<int>(x.size());
    double share = 0x1p-13;
    auto count = [&](double r) {
        std::uint64_t c = 0;
        for (int i = 0; i < N; i++)
            for (int j = i + 1; j < N; j++)
                c += std::fabs(x[i] - x[j]) <= r;
        return c;
    };
    std::uint64_t total = static_cast<std::uint64_t>(N) * (N - 1) / 2;
    ASSERT_EQ(count(0), 4095u);
    double eps = pairsradius(x.data(), N, share);
    EXPECT_EQ(eps, 1.0);
    EXPECT_TRUE(reaches(count(eps), share, total));
    EXPECT_FALSE(reaches(count(std::nextafter(eps, 0.0)), share, total));
}

TEST(PairsRadius, NoShareOrTooFewPoints)
{
    std::vector<double> x = {1, 2, 3};
    for (double p : {0.0, -0.0, 1.0, -0.5, double(NAN), double(INFINITY)})
        EXPECT_TRUE(std::isnan(pairsradius(x.data(), 3, p))) << p;
    EXPECT_TRUE(std::isnan(pairsradius(x.data(), 1, 0.5)));
}

/* A set stop flag ends the choice: no radius, no message, and the run
 * stopped rather than refused. */
TEST(PairsRadius, TheStopFlagEndsTheChoice)
{
    std::vector<double> x = normalseries(21, 3000), eps = {42};
    std::atomic<int> stop{1};
    EXPECT_TRUE(std::isnan(pairsradius(x.data(), 3000, 0.5, &stop)));
    std::string error = "unset";
    EXPECT_FALSE(radii(radiuskind::pairs, {0.5}, x.data(), 3000, 2999, "eps_pairs", &eps, &error, &stop));
    EXPECT_EQ(error, "");
    EXPECT_EQ(eps, std::vector<double>{42});
    bdsrequest rq;
    rq.kind = radiuskind::pairs;
    rq.given = {0.5};
    rq.stop = &stop;
    bdsreport r;
    argnames names{"x", 1, "m", {"eps", "eps_sd", "eps_pairs", "eps_range"}, "permutations", "seed", "-p 999"};
    EXPECT_EQ(bdsreportrun(x.data(), 3000, rq, names, &r, &error), bdsoutcome::stopped);
    stop = 0;
    EXPECT_EQ(pairsradius(x.data(), 3000, 0.5, &stop), pairsradius(x.data(), 3000, 0.5));
}

TEST(Radii, FromEachKind)
{
    std::vector<double> x = {1, 2, 3, 4, 9, -1}, eps;
    std::string error;
    double sd = samplesd(x.data(), 6);
    struct Case {
        radiuskind kind;
        std::vector<double> given, want;
    } cases[] = {
        {radiuskind::eps, {-0.0, 0.5, 1e300}, {0, 0.5, 1e300}},
        {radiuskind::sd, {-0.0, 1.5}, {0, 1.5 * sd}},
        {radiuskind::range, {0.5, 3}, {5, 30}},
        /* 3 of the 10 pairs of the first 5 points are within 1 */
        {radiuskind::pairs, {0.1, 0.3, 0.31}, {1, 1, 2}},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(radii(c.kind, c.given, x.data(), 6, 5, "-r", &eps, &error)) << error;
        ASSERT_EQ(eps.size(), c.want.size());
        for (size_t i = 0; i < eps.size(); i++) {
            EXPECT_EQ(eps[i], c.want[i]) << i;
            EXPECT_FALSE(std::signbit(eps[i])) << i;
        }
    }
}

TEST(Radii, Refusals)
{
    std::vector<double> x = {1, 2, 3, 4, 9, -1}, huge = {1.7e308, -1.7e308, 1.7e308, -1.7e308, 1.7e308, -1.7e308},
                        wide = {0, 1e300, 5e299, 0, 1e300, 2e299};
    struct Case {
        radiuskind kind;
        std::vector<double> given;
        const std::vector<double> &x;
        int N;
        const char *option, *message;
    } cases[] = {
        {radiuskind::pairs, {}, x, 5, "--eps-pairs", "--eps-pairs has no values (it wants a list of one or more)"},
        {radiuskind::eps, {1, -0.5}, x, 5, "--eps", "--eps -0.5 is not a radius (a finite number of zero or more)"},
        {radiuskind::eps, {NAN}, x, 5, "eps", "eps nan is not a radius (a finite number of zero or more)"},
        {radiuskind::sd, {-1}, x, 5, "eps_sd",
         "eps_sd -1 is not a multiple of the standard deviation (a finite number of zero or more)"},
        {radiuskind::sd, {INFINITY}, x, 5, "--eps-sd",
         "--eps-sd inf is not a multiple of the standard deviation (a finite number of zero or more)"},
        {radiuskind::sd, {1.5}, huge, 5, "--eps-sd",
         "--eps-sd 1.5 times the standard deviation inf is inf, not a radius (a finite number of zero or more)"},
        {radiuskind::sd, {0}, huge, 5, "--eps-sd",
         "--eps-sd 0 times the standard deviation inf is nan, not a radius (a finite number of zero or more)"},
        {radiuskind::sd, {1e300}, wide, 5, "--eps-sd",
         "--eps-sd 1e+300 times the standard deviation 4.636809247747853e+299 is inf, not a radius (a finite "
         "number of zero or more)"},
        {radiuskind::pairs, {0}, x, 5, "--eps-pairs", "--eps-pairs 0 is not a share of pairs (a number between 0 and 1)"},
        {radiuskind::pairs, {-0.25}, x, 5, "--eps-pairs",
         "--eps-pairs -0.25 is not a share of pairs (a number between 0 and 1)"},
        {radiuskind::pairs, {0.5, 1}, x, 5, "eps_pairs", "eps_pairs 1 is not a share of pairs (a number between 0 and 1)"},
        {radiuskind::pairs, {1.5}, x, 5, "--eps-pairs",
         "--eps-pairs 1.5 is not a share of pairs (a number between 0 and 1)"},
        {radiuskind::pairs, {NAN}, x, 5, "--eps-pairs",
         "--eps-pairs nan is not a share of pairs (a number between 0 and 1)"},
        {radiuskind::pairs, {INFINITY}, x, 5, "--eps-pairs",
         "--eps-pairs inf is not a share of pairs (a number between 0 and 1)"},
        {radiuskind::pairs, {0.3, 0.9}, huge, 5, "--eps-pairs",
         "--eps-pairs 0.9 is reached at the distance inf between two points, not a radius (a finite number of zero "
         "or more)"},
        {radiuskind::range, {0}, x, 5, "--eps-range",
         "--eps-range 0 is not a fraction of the range (a finite number above 0)"},
        {radiuskind::range, {-2}, x, 5, "eps_range",
         "eps_range -2 is not a fraction of the range (a finite number above 0)"},
        {radiuskind::range, {INFINITY}, x, 5, "--eps-range",
         "--eps-range inf is not a fraction of the range (a finite number above 0)"},
        {radiuskind::range, {0.5}, huge, 5, "--eps-range",
         "--eps-range 0.5: the range of the series, max - min, is inf, not a finite number"},
        {radiuskind::range, {1e10}, wide, 5, "--eps-range",
         "--eps-range 1e+10 times the range 1e+300 of the series is inf, not a radius (a finite number of zero or "
         "more)"},
    };
    for (const Case &c : cases) {
        std::vector<double> eps = {42};
        std::string error;
        EXPECT_FALSE(radii(c.kind, c.given, c.x.data(), 6, c.N, c.option, &eps, &error)) << c.message;
        EXPECT_EQ(error, c.message);
        EXPECT_EQ(eps, std::vector<double>{42}) << c.message;
    }
}
