/* The pieces of one line of a series file: splitting it into fields and
 * reading a field as a number.  Fields are views into the line: nothing
 * is copied. */
#ifndef VELMORA_IO_FIELDS_H
#define VELMORA_IO_FIELDS_H

#include <string_view>
#include <vector>

/* s without blanks (spaces, tabs, carriage returns) at either end. */
std::string_view trim(std::string_view s);

/* The delimiter of a line: the first of tab, ';' and ',' found outside
 * quotes, in that order of preference; ' ' (runs of blanks) otherwise. */
char delimiter(std::string_view line);

/* The fields of a line one after another, each trimmed and unquoted. */
class linefields {
  public:
    linefields(std::string_view line, char delim) : unread(line), delim(delim) {}
    /* false when there are no more */
    bool next(std::string_view *field);

  private:
    std::string_view unread;
    char delim;
    bool done = false;
};

/* Every field of a line. */
std::vector<std::string_view> split(std::string_view line, char delim);

enum class fieldkind {
    value,   /* a finite decimal number within the range of a double */
    word,    /* not a number: a word, a broken number, NA, NaN, inf, "" */
    range,   /* a number that overflows, or underflows to zero */
    missing, /* a spreadsheet's error value (#N/A, #DIV/0!, ...) */
};

/* What the field is; its value in *v when a number.  Numbers are digits
 * with an optional sign, point and exponent.  With decimalcomma, one ','
 * in a field without '.' stands for the point. */
fieldkind number(std::string_view field, bool decimalcomma, double *v);

/* Whether the field is a spreadsheet's error value, in any case. */
bool errorcell(std::string_view field);

/* Whether a line starting with '#' begins with an error value that ends
 * at a delimiter or at the end of the line: a row, not a comment. */
bool errorrow(std::string_view line);

/* Whether a field is a missing value: empty, NA, NaN, N/A or a
 * spreadsheet's error value, in any case. */
bool missingcell(std::string_view field);

/* Whether a field looks like a number, a broken number or a missing value
 * (1.5e, -, NA, NaN, #N/A, an empty cell), so that it cannot be a column
 * name. */
bool numberlike(std::string_view field);

#endif
