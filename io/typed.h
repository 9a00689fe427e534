/* The numbers a user types, read as the fields of a series file are, and
 * the message when one is not a number. */
#ifndef VELMORA_IO_TYPED_H
#define VELMORA_IO_TYPED_H

#include <string>
#include <string_view>
#include <vector>

/* One number a user typed (an option's value, a field of the page), read
 * as a field of a series file is; when it is not one, *error says so,
 * naming it by `name`. */
bool numberfield(std::string_view name, std::string_view text, double *v, std::string *error);

/* A comma-separated list of such numbers, each -0 made 0. */
bool numberlist(std::string_view name, std::string_view text, std::vector<double> *out, std::string *error);

#endif
