/* The sample standard deviation of a series, for radii given as multiples
 * of it. */
#ifndef VELMORA_SD_H
#define VELMORA_SD_H

/* The standard deviation with divisor n - 1 (NaN when n < 2), computed on
 * the series scaled by a power of two near its largest |x|: no square
 * overflows or underflows at any scale, and sd(2^k x) = 2^k sd(x) exactly.
 * Values must be finite. */
double samplesd(const double *x, int n);

#endif
