/* The program's command line: what it asks for, read from argv. */
#ifndef VELMORA_CLI_OPTIONS_H
#define VELMORA_CLI_OPTIONS_H

#include <cstdint>
#include <string>
#include <vector>

#include "../stat/frontend.h"
#include "../io/report.h"
#include "../io/series.h"

struct options {
    enum actionkind { test, help, version } action = test;
    /* M, the radii and how they are given, permutations, seed, threads:
     * numbers as typed, held to their rules by the core */
    bdsrequest rq;
    bool radiusnamed = false; /* an option gave the radii (else --eps-sd 1.5) */
    seriesinput in{"-", ""};
    bool columngiven = false; /* --column was given (once is the most) */
    reportformat format = reportformat::table;
    std::vector<std::string> warnings; /* for standard error, before the run */
};

/* The program's names for what the core checks. */
argnames programnames(const char *series);

/* The options in argv, or false with a one-line message naming the
 * argument as it was typed. */
bool parseoptions(int argc, char **argv, options *o, std::string *error);

#endif
