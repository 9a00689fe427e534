/* Numbers a user typed, read as a field of a series file is, and the
 * message when one is not a number. */
#include "typed.h"

#include "fields.h"
#include "shown.h"

bool numberfield(std::string_view name, std::string_view text, double *v, std::string *error)
{
    if (number(text, false, v) == fieldkind::value)
        return true;
    *error = std::string(name) + " wants a number, not '" + shown(text) + "'";
    return false;
}

bool numberlist(std::string_view name, std::string_view text, std::vector<double> *out, std::string *error)
{
    out->clear();
    linefields items(text, ',');
    std::string_view item;
    while (items.next(&item)) {
        double v;
        if (number(item, false, &v) != fieldkind::value) {
            *error = std::string(name) + " wants a comma-separated list of numbers, not '" + shown(item) + "'";
            return false;
        }
        out->push_back(v == 0 ? 0.0 : v);
    }
    return true;
}
