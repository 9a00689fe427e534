/* The bound benchmark's whole-process figures: the program against its
 * memory floor, and one thread against all on a busy machine. */
#ifndef VELMORA_BENCH_BOUNDWHOLE_H
#define VELMORA_BENCH_BOUNDWHOLE_H

struct kernels;

/* The program at n points and dimension M, eps = sd, medians of `rounds`
 * runs, against one memset and one summing read of about N^2/30 words;
 * `forced` (may be null) is the set the core was forced to, which the
 * program does not use. */
void wholeprogram(int n, int M, int rounds, const kernels *forced);

/* The program at n = 5,000, M = 16, against a run of it that only starts
 * and ends, medians of 2 * `rounds`. */
void smallprogram(int rounds);

/* As many spinning processes as processors, then fkccount at n = 30,000
 * (on kernel set `kern`, null: the processor's) and the program's
 * permutations at n = 200 and 10,000, each on one thread and on all. */
void busymode(int M, int rounds, const kernels *kern);

#endif
