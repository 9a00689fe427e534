/* The bound benchmark's loop speeds: the AVX2 AND-and-count loops and the
 * 16-lane 16-bit rank compare, each on two 8 KB rows in L1, timed on one
 * thread alone and on every thread at once. */
#ifndef VELMORA_BENCH_BOUNDLOOPS_H
#define VELMORA_BENCH_BOUNDLOOPS_H

/* Seconds per 256-bit vector (16 words or 16 ranks): one thread alone, and
 * each thread of `threads` running the same loop at once. */
struct loopspeed {
    double one, all;
};

enum { LOOP_HSREG, LOOP_HSSTORE, LOOP_NIBBLE, LOOP_POPCNT, LOOP_ANDS, LOOP_RANK = LOOP_ANDS, LOOP_COUNT };

/* The loops' names, in the order above. */
extern const char *const loopnames[LOOP_COUNT];

/* True when this processor runs the AVX2 loops. */
bool loopsrun();

/* True when every AND-and-count loop counts the bits of a & b right. */
bool loopscheck();

/* One timing of every loop (best of a few trials each). */
void looptimes(int threads, loopspeed *out);

#endif
