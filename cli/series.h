/* Reading a series from a text file: one number per line, or one column of
 * a delimited table with an optional header line. */
#ifndef VELMORA_CLI_SERIES_H
#define VELMORA_CLI_SERIES_H

#include <string>
#include <vector>

struct SeriesInput {
    std::string name;   /* the file as messages name it */
    std::string column; /* --column: a 1-based number or a header name; "" for none */
};

/* The values, or false with a one-line message in *error. */
bool readseries(const SeriesInput &in, std::vector<double> *values, std::string *error);

/* Parses text as above; `name` is used in messages. */
bool parseseries(const std::string &text, const SeriesInput &in, std::vector<double> *values, std::string *error);

#endif
