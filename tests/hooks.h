/* What the tests look at inside the correlation routines: a row of the
 * pair grid, the settings of a test's calls, and a workspace that a test
 * owns for its own calls. */
#ifndef VELMORA_TESTS_HOOKS_H
#define VELMORA_TESTS_HOOKS_H

#include <cstdint>

#include "../corr/fkc.h"

/* Row i of dimension m of the pair grid of x[0 ... n - 1] at radius eps,
 * untouched by the tail masks, into row (rowwords words: n - 1 - i pairs
 * and the last, spare bits); returns the word count, 0 when there is no
 * such row.  Made on w, as fkc makes it. */
int gridrow(workspace *w, const double *x, int n, double eps, int i, int m, std::uint16_t *row);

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

/* A workspace released when the test leaves its scope. */
using Work = ownedwork;

#endif
