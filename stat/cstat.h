/* The BDS statistic of one embedding dimension. */
#ifndef VELMORA_CSTAT_H
#define VELMORA_CSTAT_H

/* W(m) from C(1), C(m), K, the dimension m and the number N of measured
 * points.  Pure. */
double cstat(double c1, double cm, double k, int m, int N);

/* x multiplied by itself n times; 1 for n <= 0. */
double ipow(double x, int n);

#endif
