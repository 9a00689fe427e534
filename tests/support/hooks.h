/* What the tests look at inside the correlation routines: a row of the
 * pair grid and its check against the definition, and the settings of a
 * test's calls. */
#ifndef VELMORA_TESTS_HOOKS_H
#define VELMORA_TESTS_HOOKS_H

#include <cstdint>
#include <string>

#include "../../corr/fkc.h"

/* Row i of dimension m of the pair grid of x[0 ... n - 1] at radius eps,
 * untouched by the tail masks, into row (rowwords words: n - 1 - i pairs
 * and the last, spare bits); returns the word count, 0 when there is no
 * such row.  Made on w, as fkc makes it. */
int gridrow(workspace *w, const double *x, int n, double eps, int i, int m, std::uint16_t *row);

/* The bit of pair (i, i + 1 + p) in row i of the grid. */
inline bool rowbit(const std::uint16_t *row, int p)
{
    return row[p / 15] >> (14 - p % 15) & 1;
}

/* "" when row i of dimension m of x[0 ... n - 1] at eps holds, for every
 * j, i < j <= n - m, the bit of (i, j) set exactly when the m-histories
 * of i and j are within eps in every coordinate (the definition); else
 * the first pair that differs. */
std::string rowdiffers(const double *x, int n, double eps, int i, int m, const std::uint16_t *row);

/* The settings of a test's calls: tile shape, the work that earns a thread
 * (1: every call takes all the threads it may), the thread cap and the
 * kernel set. */
inline fkcsettings shape(int rows, int words, std::int64_t perthread, int threads = 0, const kernels *k = nullptr)
{
    fkcsettings s{};
    s.tilerows = rows;
    s.tilewords = words;
    s.perthread = perthread;
    s.threads = threads;
    s.kern = k;
    return s;
}

/* Sets the environment variable name to value (null: removes it), for
 * the C library's getenv on every platform, Windows' included. */
void setvariable(const char *name, const char *value);

#endif
