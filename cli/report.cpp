/*
 * Prints a finished Report to an open stream in the layout that writereport picks. Csv and json
 * pass doubles through shortest, which keeps full precision, while the table rounds them through
 * fixed. When permutations is 0, all three layouts leave out the permutation p-value. The stream
 * is left open for the caller.
 */
#include "report.h"

#include <charconv>
#include <cmath>

std::string shortest(double d)
{
    if (std::isnan(d))
        return "nan";
    if (std::isinf(d))
        return d > 0 ? "inf" : "-inf";
    // The longest shortest form of a double has 24 characters, as in -2.2250738585072014e-308, so
    // the conversion cannot run out of room.
    char buf[40];
    auto res = std::to_chars(buf, buf + sizeof buf, d);
    // to_chars writes no terminating null, so the length comes from res.ptr.
    return std::string(buf, res.ptr);
}

static std::string json(double d)
{
    // JSON has no literal for NaN or the infinities.
    return std::isfinite(d) ? shortest(d) : "null";
}

static void writecsv(std::FILE *out, const Report &r)
{
    std::fprintf(out, "eps,eps_sd,m,stat,p_value%s\n", r.permutations ? ",perm_p_value" : "");
    for (const ResultRow &row : r.rows) {
        // Without bysd the eps_sd field is empty but keeps its comma, so later columns stay
        // aligned. The temporary strings live until fprintf returns.
        std::fprintf(out, "%s,%s,%d,%s,%s", shortest(row.eps).c_str(), row.bysd ? shortest(row.epssd).c_str() : "",
                     row.m, shortest(row.stat).c_str(), shortest(row.p).c_str());
        if (r.permutations)
            std::fprintf(out, ",%s", shortest(row.permp).c_str());
        std::fprintf(out, "\n");
    }
}

static void writejson(std::FILE *out, const Report &r)
{
    std::fprintf(out, "{\"n\": %d, \"max_dim\": %d, \"points\": %d, \"results\": [", r.n, r.M, r.N);
    for (size_t i = 0; i < r.rows.size(); i++) {
        const ResultRow &row = r.rows[i];
        // The comma goes before each row but the first, so none trails the last.
        std::fprintf(out, "%s\n  {\"eps\": %s, \"eps_sd\": %s, \"m\": %d, \"stat\": %s, \"p_value\": %s", i ? "," : "",
                     json(row.eps).c_str(), row.bysd ? json(row.epssd).c_str() : "null", row.m, json(row.stat).c_str(),
                     json(row.p).c_str());
        if (r.permutations)
            std::fprintf(out, ", \"perm_p_value\": %s", json(row.permp).c_str());
        std::fprintf(out, "}");
    }
    std::fprintf(out, "\n]}\n");
}

static std::string fixed(const char *fmt, double d)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, d);
    return buf;
}

static void writetable(std::FILE *out, const Report &r)
{
    std::fprintf(out, "BDS test of %s: n = %d, M = %d, N = %d points", r.source.c_str(), r.n, r.M, r.N);
    if (r.permutations)
        std::fprintf(out, ", %d permutations", r.permutations);
    std::fprintf(out, "\n\n");
    bool anysd = false;
    for (const ResultRow &row : r.rows)
        anysd = anysd || row.bysd;
    std::fprintf(out, "%12s", "eps");
    if (anysd)
        std::fprintf(out, "  %6s", "eps/sd");
    std::fprintf(out, "  %3s  %10s  %10s", "m", "W", "p-value");
    if (r.permutations)
        std::fprintf(out, "  %10s", "perm p");
    std::fprintf(out, "\n");
    for (size_t i = 0; i < r.rows.size(); i++) {
        const ResultRow &row = r.rows[i];
        // A group also starts when m fails to rise: with one eps, m = 2, 3, 2, 3 makes two groups,
        // and eps is printed at each 2.
        bool firstofeps = i == 0 || r.rows[i - 1].eps != row.eps || r.rows[i - 1].m >= row.m;
        if (i > 0 && firstofeps)
            std::fprintf(out, "\n");
        std::fprintf(out, "%12s", firstofeps ? fixed("%.6g", row.eps).c_str() : "");
        if (anysd)
            std::fprintf(out, "  %6s", firstofeps && row.bysd ? fixed("%.2f", row.epssd).c_str() : "");
        std::fprintf(out, "  %3d  %10s  %10s", row.m, fixed("%.4f", row.stat).c_str(), fixed("%.4g", row.p).c_str());
        if (r.permutations)
            std::fprintf(out, "  %10s", fixed("%.4g", row.permp).c_str());
        std::fprintf(out, "\n");
    }
}

void writereport(std::FILE *out, const Report &r, Format f)
{
    switch (f) {
    case Format::csv:
        writecsv(out, r);
        break;
    case Format::json:
        writejson(out, r);
        break;
    default:
        writetable(out, r);
    }
}
