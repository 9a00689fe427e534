/* A row of the pair grid, made and raised as the sweep makes it, and its
 * check against the definition. */
#include "hooks.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "../../corr/band.h"
#include "../../corr/pairs.h"

int gridrow(workspace *w, const double *x, int n, double eps, int i, int m, std::uint16_t *row)
{
    if (i < 0 || i >= n || m < 1)
        return 0;
    dimension1 d;
    dim1plan(w, x, n, n, eps, rowblocks(w, n), &d);
    dim1sums sums;
    dim1run(&d, &sums);
    int words = rowwords(n, i);
    makerow(&d, i, 0, words, row, nullptr);
    std::vector<std::uint16_t> next(static_cast<std::size_t>(words));
    // Bit p of row i + k is the pair (i + k, i + k + 1 + p), so ANDing the rows keeps a bit only
    // where all m coordinates are close: for m = 2, pair (0, 3) needs (0, 3) and (1, 4), both at p
    // = 2.
    for (int k = 1; k < m; k++) {
        makerow(&d, i + k, 0, words, next.data(), nullptr);
        for (int u = 0; u < words; u++)
            row[u] &= next[static_cast<std::size_t>(u)];
    }
    return words;
}

std::string rowdiffers(const double *x, int n, double eps, int i, int m, const std::uint16_t *row)
{
    // Stopping at n - m keeps x[j + k] inside the series.
    for (int j = i + 1; j <= n - m; j++) {
        bool want = true;
        // A nan difference or eps compares false, so the bit must then be clear.
        for (int k = 0; k < m; k++)
            want = want && std::fabs(x[i + k] - x[j + k]) <= eps;
        if (rowbit(row, j - i - 1) != want)
            return "n=" + std::to_string(n) + " eps=" + std::to_string(eps) + " m=" + std::to_string(m) + " (" +
                   std::to_string(i) + "," + std::to_string(j) + "): bit " + std::to_string(!want);
    }
    return "";
}

void setvariable(const char *name, const char *value)
{
#if defined(_WIN32)
    // An empty value makes _putenv_s remove the variable, so "" unsets it here, while setenv keeps
    // it set and empty.
    _putenv_s(name, value ? value : "");
#else
    if (value)
        setenv(name, value, 1);
    else
        unsetenv(name);
#endif
}
