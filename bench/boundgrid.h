/* The bound benchmark's survival counts, found from the definition: the
 * pair grid of the N = n - M + 1 measured points, 15 pairs to a 16-bit
 * word, and at each dimension the words that are still non-zero. */
#ifndef VELMORA_BENCH_BOUNDGRID_H
#define VELMORA_BENCH_BOUNDGRID_H

#include <cstdint>
#include <vector>

/* Grains at which a raise may skip what is already zero. */
enum { GRAIN_WORD, GRAIN_VECTOR, GRAIN_SEGMENT, GRAIN_ROW, GRAINS };

struct survival {
    std::int64_t t[17];       /* t[m]: pairs i < j < N within eps at dimension m, m = 1 ... M */
    std::int64_t words;       /* words of the measured triangle */
    std::int64_t alive[17];   /* alive[m]: words non-zero at dimension m */
    std::int64_t work[GRAINS]; /* words ANDed and counted for m = 2 ... M when whole words, 16-word
                                  vectors, 256-word segments or rows are skipped once zero at m - 1 */
};

/* The grain's name ("word", "16-word vector", ...). */
extern const char *const grainnames[GRAINS];

/* The counts of x at radius eps to dimension M (2 <= M <= 16), on `threads` threads. */
survival survive(const std::vector<double> &x, int M, double eps, int threads);

#endif
