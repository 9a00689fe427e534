/* Writing the results: the table, csv and json. */
#include "report.h"

#include <algorithm>
#include <cmath>

#include "shown.h"

// Turns the result of a BDS run into a report and writes it as an aligned table, csv or json.
// reportof flattens the run's arrays into one row per radius and dimension, and the writers read
// only that report. writereport and writereports choose the writer by format and add what
// surrounds it: the csv header, the json brackets and the line ends. In json a number that is not
// finite becomes null, as json has no nan or inf; csv takes what shortest gives, and the table
// rounds by its columns' formats.
static std::string json(double d)
{
    return std::isfinite(d) ? shortest(d) : "null";
}

/* The given value of a row in the column of its kind, "" in the others. */
static std::string given(const report &r, const reportrow &row, radiuskind column, std::string (*text)(double),
                         const char *none)
{
    // The kind belongs to the whole report, so at most one of the eps_sd, eps_pairs and eps_range
    // columns is filled, and none when the radii were given as eps.
    return r.kind == column ? text(row.given) : none;
}

/* A name as a csv field: quoted when it holds a comma, a quote or a line
 * end, its quotes doubled. */
static std::string csvtext(const std::string &t)
{
    if (t.find_first_of(",\"\r\n") == std::string::npos)
        return t;
    // For example, a"b,c becomes "a""b,c".
    std::string q = "\"";
    for (char c : t)
        q += c == '"' ? std::string("\"\"") : std::string(1, c);
    return q + "\"";
}

/* A name as a json string; "" is null. */
static std::string jsontext(const std::string &t)
{
    if (t.empty())
        return "null";
    std::string q = "\"";
    // Read as unsigned, the bytes of UTF-8 text are 0x80 or more and pass through unchanged; as a
    // signed char they would be negative and fall under the test for control characters.
    for (unsigned char c : t) {
        if (c == '"' || c == '\\') {
            q += '\\';
            q += static_cast<char>(c);
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            q += buf;
        } else {
            q += static_cast<char>(c);
        }
    }
    return q + "\"";
}

// The names stand in the order writecsv prints its fields, with perm_pvalue after pvalue in both;
// a column added to one must be added to the other.
static void csvheader(std::FILE *out, bool permutations)
{
    std::fprintf(out, "eps,eps_sd,m,stat,pvalue%s,c1,cm,k,raw_stat,std_err,eps_pairs,eps_range,series\n",
                 permutations ? ",perm_pvalue" : "");
}

static void writecsv(std::FILE *out, const report &r)
{
    std::string series = csvtext(r.series);
    for (const reportrow &row : r.rows) {
        std::fprintf(out, "%s,%s,%d,%s,%s", shortest(row.eps).c_str(),
                     given(r, row, radiuskind::sd, shortest, "").c_str(), row.m, shortest(row.stat).c_str(),
                     shortest(row.p).c_str());
        if (r.permutations)
            std::fprintf(out, ",%s", shortest(row.permp).c_str());
        std::fprintf(out, ",%s,%s,%s,%s,%s,%s,%s,%s\n", shortest(row.c1).c_str(), shortest(row.cm).c_str(),
                     shortest(row.k).c_str(), shortest(row.raw).c_str(), shortest(row.se).c_str(),
                     given(r, row, radiuskind::pairs, shortest, "").c_str(),
                     given(r, row, radiuskind::range, shortest, "").c_str(), series.c_str());
    }
}

// Writes the object with no newline after it, so that writereports can put a comma or the closing
// bracket right behind it.
static void writejson(std::FILE *out, const report &r)
{
    std::fprintf(out, "{\"series\": %s, \"n\": %d, \"max_dim\": %d, \"points\": %d, ", jsontext(r.series).c_str(),
                 r.n, r.M, r.N);
    if (r.lead || r.trail)
        std::fprintf(out, "\"trimmed\": [%lld, %lld], ", r.lead, r.trail);
    std::fprintf(out, "\"results\": [");
    for (size_t i = 0; i < r.rows.size(); i++) {
        const reportrow &row = r.rows[i];
        // The comma goes before a row, not after it, so the last row has none trailing.
        std::fprintf(out, "%s\n  {\"eps\": %s, \"eps_sd\": %s, \"m\": %d, \"stat\": %s, \"pvalue\": %s", i ? "," : "",
                     json(row.eps).c_str(), given(r, row, radiuskind::sd, json, "null").c_str(), row.m,
                     json(row.stat).c_str(), json(row.p).c_str());
        if (r.permutations)
            std::fprintf(out, ", \"perm_pvalue\": %s", json(row.permp).c_str());
        std::fprintf(out,
                     ", \"c1\": %s, \"cm\": %s, \"k\": %s, \"raw_stat\": %s, \"std_err\": %s, \"eps_pairs\": %s, "
                     "\"eps_range\": %s}",
                     json(row.c1).c_str(), json(row.cm).c_str(), json(row.k).c_str(), json(row.raw).c_str(),
                     json(row.se).c_str(), given(r, row, radiuskind::pairs, json, "null").c_str(),
                     given(r, row, radiuskind::range, json, "null").c_str());
    }
    std::fprintf(out, "\n]}");
}

/* d in printf's format, or nan, inf, -inf whatever the sign of a NaN */
static std::string fixed(const char *fmt, double d)
{
    if (!std::isfinite(d))
        return shortest(d);
    // The largest double has 309 digits before the point in %f, which leaves room for a sign and
    // dozens of decimals; snprintf would cut anything longer.
    char buf[400];
    std::snprintf(buf, sizeof buf, fmt, d);
    return buf;
}

/* The table's cells, a row of headings first; each column as wide as its
 * widest cell. */
using cellgrid = std::vector<std::vector<std::string>>;

static cellgrid tablecells(const report &r, bool chosen)
{
    const tablecolumn *c = TABLECOLUMNS;
    cellgrid cells{{c[EPSCELL].heading, GIVENHEADINGS[static_cast<int>(r.kind)], c[MCELL].heading, c[WCELL].heading,
                 c[PCELL].heading, c[PERMCELL].heading}};
    for (size_t i = 0; i < r.rows.size(); i++) {
        const reportrow &row = r.rows[i];
        // A radius starts where eps changes or m stops rising. The second test parts equal radii
        // that follow each other: with M = 3 and eps 0.5 twice, m runs 2, 3, 2, 3, and the third
        // row starts a new group.
        bool firstofeps = i == 0 || r.rows[i - 1].eps != row.eps || r.rows[i - 1].m >= row.m;
        // A line of no cells prints as a blank line between radii; the erasing below has to pass
        // over it.
        if (i > 0 && firstofeps)
            cells.push_back({});
        cells.push_back({firstofeps ? fixed(c[EPSCELL].format, row.eps) : "",
                         firstofeps && chosen ? fixed(c[GIVENCELL].format, row.given) : "", std::to_string(row.m),
                         fixed(c[WCELL].format, row.stat), fixed(c[PCELL].format, row.p),
                         fixed(c[PERMCELL].format, row.permp)});
    }
    for (std::vector<std::string> &line : cells) {
        // The later cell is erased first, since taking out GIVENCELL moves the cells after it one
        // place left and PERMCELL would no longer point at its own.
        if (!r.permutations && !line.empty())
            line.erase(line.begin() + PERMCELL);
        if (!chosen && !line.empty())
            line.erase(line.begin() + GIVENCELL);
    }
    return cells;
}

static void writetable(std::FILE *out, const report &r)
{
    std::fprintf(out, "BDS test of %s%s%s: n = %d, M = %d, N = %d points", shownname(r.source).c_str(),
                 r.series.empty() ? "" : ", column ", shownname(r.series).c_str(), r.n, r.M, r.N);
    if (r.permutations)
        std::fprintf(out, ", %lld permutations", r.permutations);
    std::fprintf(out, "\n");
    if (r.lead || r.trail)
        std::fprintf(out, "missing values dropped: %lld at the start, %lld at the end\n", r.lead, r.trail);
    std::fprintf(out, "\n");
    bool chosen = r.kind != radiuskind::eps;
    cellgrid cells = tablecells(r, chosen);
    std::vector<size_t> width;
    for (const tablecolumn &c : TABLECOLUMNS)
        width.push_back(static_cast<size_t>(c.width));
    // The widths must lose the same place as the cells, or the columns after it would take their
    // neighbour's width. The permutation width may stay, as its cell is the last of a line and
    // nothing follows it.
    if (!chosen)
        width.erase(width.begin() + GIVENCELL);
    for (const std::vector<std::string> &line : cells)
        for (size_t c = 0; c < line.size(); c++)
            width[c] = std::max(width[c], line[c].size());
    for (const std::vector<std::string> &line : cells) {
        for (size_t c = 0; c < line.size(); c++)
            std::fprintf(out, "%s%*s", c ? TABLEGAP : "", static_cast<int>(width[c]), line[c].c_str());
        std::fprintf(out, "\n");
    }
    if (!r.note.empty())
        std::fprintf(out, "\n%s\n", r.note.c_str());
}

report reportof(const std::string &source, const std::string &series, const bdsreport &res, const argnames &names)
{
    // The values are matched to report's fields by position, so the order here must follow the
    // struct; the empty string is the note, set below when there is one.
    report r{source, static_cast<int>(res.n), res.M, res.N, res.permutations, res.kind, {}, "", series,
             res.lead, res.trail};
    bool given = res.kind != radiuskind::eps;
    for (std::size_t e = 0; e < res.eps.size(); e++)
        for (int m = 2; m <= res.M; m++) {
            // c1 and k have one value per radius and are indexed by e, while the statistics that
            // depend on the dimension too are found through reportat. With M = 4 a radius gives
            // three rows, m = 2, 3 and 4, in the rising order that tablecells relies on to find
            // where a radius starts.
            std::size_t at = reportat(e, m, res.M);
            r.rows.push_back({res.eps[e], given ? res.given[e] : NAN, m, res.stat[at], res.pvalue[at],
                              res.perm.empty() ? NAN : res.perm[at], res.c1[e], res.cm[at], res.k[e], res.rawstat[at],
                              res.stderror[at]});
        }
    // Only the table prints this note; csv and json leave it out.
    if (res.shortseries)
        r.note = shortseriesnote(names);
    return r;
}

void writereport(std::FILE *out, const report &r, reportformat f)
{
    switch (f) {
    case reportformat::csv:
        csvheader(out, r.permutations);
        writecsv(out, r);
        break;
    case reportformat::json:
        writejson(out, r);
        std::fprintf(out, "\n");
        break;
    default:
        writetable(out, r);
    }
}

void writereports(std::FILE *out, const std::vector<report> &r, reportformat f)
{
    for (std::size_t i = 0; i < r.size(); i++)
        switch (f) {
        case reportformat::csv:
            // The one header follows the first report, while writecsv goes by its own report's
            // permutations, so the reports must all have permutations or all have none for the
            // columns to line up.
            if (i == 0)
                csvheader(out, r[i].permutations);
            writecsv(out, r[i]);
            break;
        case reportformat::json:
            // Two reports come out as [A, a comma and a newline, then B] and a newline. A single
            // report is still an array here, where writereport gives the bare object.
            std::fprintf(out, "%s", i == 0 ? "[" : ",\n");
            writejson(out, r[i]);
            std::fprintf(out, "%s", i + 1 == r.size() ? "]\n" : "");
            break;
        default:
            if (i > 0)
                std::fprintf(out, "\n");
            writetable(out, r[i]);
        }
}
