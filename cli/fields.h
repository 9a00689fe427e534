/* The pieces of one line of a series file: splitting it into fields,
 * reading a field as a number, and quoting text in messages. */
#ifndef VELMORA_CLI_FIELDS_H
#define VELMORA_CLI_FIELDS_H

#include <string>
#include <vector>

std::string trim(const std::string &s);

/* The delimiter of a line: the first of tab, ';' and ',' found outside
 * quotes, in that order of preference; ' ' (runs of blanks) otherwise. */
char delimiter(const std::string &line);

/* The fields between delimiters, trimmed and unquoted. */
std::vector<std::string> split(const std::string &line, char delim);

/* 0 when the field is a finite decimal number (stored in *v), 1 when it is
 * not a number, 2 when it is a number out of the range of a double.  With
 * decimalcomma, one ',' in a field without '.' stands for the point. */
int number(const std::string &field, bool decimalcomma, double *v);

/* Whether a field looks like a number, a broken number or a missing value
 * (1.5e, -, NA, NaN, an empty cell), so that it cannot be a column name. */
bool numberlike(const std::string &field);

/* The text as a message shows it: at most 60 characters, control bytes,
 * backslashes and bytes that are not UTF-8 escaped as \xNN, "..." when cut. */
std::string shown(const std::string &text);

#endif
