/* Reading a series from a text file: one number per line, or one column of
 * a delimited table with an optional header line. */
#ifndef VELMORA_CLI_SERIES_H
#define VELMORA_CLI_SERIES_H

#include <string>
#include <string_view>
#include <vector>

struct SeriesInput {
    std::string name;   /* the file; "-" for standard input */
    std::string column; /* --column: a 1-based number or a header name; "" for none */
    const char *option = "--column"; /* how a user chooses the column, in messages */
};

/* The values, or false with a one-line message in *error.  Throws
 * std::bad_alloc when the file or its values do not fit in memory. */
bool readseries(const SeriesInput &in, std::vector<double> *values, std::string *error);

/* Parses text as above (the page's series, already read); in.name is
 * used in messages. */
bool parseseries(std::string_view text, const SeriesInput &in, std::vector<double> *values, std::string *error);

/* What messages and titles call standard input ("-"). */
constexpr const char *STDINNAME = "<stdin>";

/* The file as messages name it: STDINNAME for "-", control bytes
 * escaped. */
std::string sourcename(const std::string &file);

#endif
