/* The bound benchmark's serial step: the series sorted by an exact bucket
 * sort, every point's window found by vectorised two pointers, the 16-bit
 * ranks and S1, the work that a call cannot skip before its rows. */
#ifndef VELMORA_BENCH_BOUNDSERIAL_H
#define VELMORA_BENCH_BOUNDSERIAL_H

#include <cstdint>
#include <vector>

struct serialstep {
    std::vector<std::uint32_t> count;
    std::vector<double> value;
    std::vector<int> index, prefix, lo, hi;
    std::vector<std::uint16_t> rank;
};

/* S1 of the first N of the n points of x at radius eps (AVX2 needed). */
std::int64_t runserial(serialstep *s, const double *x, int n, int N, double eps);

#endif
