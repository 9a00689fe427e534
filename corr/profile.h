/* Stage timing of fkc, compiled in only for the benchmark's own copy of
 * the routines (VELMORA_PROFILE); the deliverable carries none of it. */
#ifndef VELMORA_PROFILE_H
#define VELMORA_PROFILE_H

enum { PROF_SETUP, PROF_SORT, PROF_PAIRS, PROF_RAISE, PROF_STAGES };

#ifdef VELMORA_PROFILE
/* Adds the time since the previous mark to `stage`. */
void profile_mark(int stage);
/* Seconds per stage since the last reset. */
void profile_read(double *seconds);
void profile_reset();
/* When set, the sweep makes every row of dimension 1 and raises none. */
extern bool profile_dim1only;
#else
static inline void profile_mark(int) {}
#endif

#endif
