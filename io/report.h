/* Writing the results: an aligned table for people, csv or json for
 * programs (numbers that read back to the same double). */
#ifndef VELMORA_IO_REPORT_H
#define VELMORA_IO_REPORT_H

#include <cstdio>
#include <string>
#include <vector>

#include "../stat/frontend.h"
#include "../stat/radius.h"
#include "../stat/shortest.h"

struct reportrow {
    double eps;
    double given; /* the multiple, share or fraction eps came from; NaN for --eps */
    int m;
    double stat, p, permp;
    /* C(1), C(m), K, and stat = raw / se: C(m) - C(1)^m and its standard error */
    double c1, cm, k, raw, se;
};

struct report {
    std::string source; /* the file, for the table's heading (escaped there) */
    int n, M, N;
    long long permutations; /* 0: no perm_p_value column */
    radiuskind kind;        /* how the radii were given */
    std::vector<reportrow> rows;
    std::string note; /* the table's last line, "" for none */
    std::string series = "";   /* the column's name (header or number); "" for none */
    long long lead = 0, trail = 0; /* missing values dropped from the ends (--trim-missing) */
};

enum class reportformat { table, csv, json };

/* The rows of a run's report, one per radius and dimension, with the
 * short-series note in the front end's names. */
report reportof(const std::string &source, const std::string &series, const bdsreport &res, const argnames &names);

/* One report; or several, one per series: tables one after another, csv
 * rows under one header, json an array of the objects. */
void writereport(std::FILE *out, const report &r, reportformat f);
void writereports(std::FILE *out, const std::vector<report> &r, reportformat f);

#endif
