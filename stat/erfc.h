/* The complementary error function, our own, so that every p-value is the
 * same bits on every platform and in the browser: the maths libraries'
 * erfc differ from each other in the last place. */
#ifndef VELMORA_ERFC_H
#define VELMORA_ERFC_H

/* erfc(x) = 2/sqrt(pi) * integral from x to infinity of exp(-t^2) dt,
 * within 1 unit in the last place (tests/scripts/erfc.py measures it
 * against mpmath); erfc(NaN) is NaN, erfc(-inf) 2, erfc(inf) 0. */
double erfcof(double x);

#endif
