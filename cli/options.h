/* The program's command line: what it asks for, read from argv. */
#ifndef VELMORA_CLI_OPTIONS_H
#define VELMORA_CLI_OPTIONS_H

#include <cstdint>
#include <string>
#include <vector>

#include "report.h"
#include "series.h"

struct Options {
    enum Action { test, help, version } action = test;
    int M = 5;
    int permutations = 0;
    std::uint64_t seed = 1;
    int threads = 0; /* --threads: at most this many threads; 0 for every core */
    std::vector<double> eps;   /* --eps, in the series' units */
    std::vector<double> epssd; /* --eps-sd, multiples of the standard deviation */
    bool bysd = true;          /* radii are multiples of the standard deviation */
    SeriesInput in{"-", ""};
    Format format = Format::table;
};

/* The options in argv, or false with a one-line message naming the
 * argument as it was typed. */
bool parseoptions(int argc, char **argv, Options *o, std::string *error);

#endif
