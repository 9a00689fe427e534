/* Reading series from a text file: one number per line, or columns of a
 * delimited table with an optional header line. */
#ifndef VELMORA_IO_SERIES_H
#define VELMORA_IO_SERIES_H

#include <string>
#include <string_view>
#include <vector>

struct seriesinput {
    std::string name;   /* the file; "-" for standard input */
    /* --column: 1-based numbers or header names, separated by commas (a
     * header name that holds commas is taken whole); "" for none */
    std::string column;
    bool all = false;  /* every numeric column, an unnamed index column aside */
    bool trim = false; /* missing values before a column's first value and after its last read as NaN */
    /* how a user chooses columns, in messages: the option, and whether
     * lists and --all-columns are offered (the program's) */
    const char *option = "--column";
    bool lists = true;
};

/* The columns read, each with its name: the header's, else its number
 * when the file has more than one column, else "". */
struct seriescolumns {
    std::vector<std::string> names;
    std::vector<std::vector<double>> values;
};

/* The columns, or false with a one-line message in *error.  Throws
 * std::bad_alloc when the file or its values do not fit in memory. */
bool readcolumns(const seriesinput &in, seriescolumns *out, std::string *error);

/* Parses text as above (the page's series, already read); in.name is
 * used in messages. */
bool parsecolumns(std::string_view text, const seriesinput &in, seriescolumns *out, std::string *error);

/* One column's values (and its name, when label is not null); more than
 * one column asked for is refused. */
bool readseries(const seriesinput &in, std::vector<double> *values, std::string *error,
                std::string *label = nullptr);
bool parseseries(std::string_view text, const seriesinput &in, std::vector<double> *values, std::string *error,
                 std::string *label = nullptr);

/* What messages and titles call standard input ("-"). */
constexpr const char *STDINNAME = "<stdin>";

/* The file as messages name it: STDINNAME for "-", control bytes
 * escaped. */
std::string sourcename(const std::string &file);

#endif
