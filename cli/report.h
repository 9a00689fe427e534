/* Writing the results: an aligned table for people, csv or json for
 * programs (numbers that read back to the same double). */
#ifndef VELMORA_CLI_REPORT_H
#define VELMORA_CLI_REPORT_H

#include <cstdio>
#include <string>
#include <vector>

#include "../stat/shortest.h"

struct ResultRow {
    double eps;
    double epssd; /* NaN when eps was given in the series' units */
    bool bysd;
    int m;
    double stat;
    double p;
    double permp;
};

struct Report {
    std::string source; /* the file, for the table's heading (escaped there) */
    int n, M, N;
    int permutations; /* 0: no perm_p_value column */
    std::vector<ResultRow> rows;
};

enum class Format { table, csv, json };

void writereport(std::FILE *out, const Report &r, Format f);

#endif
