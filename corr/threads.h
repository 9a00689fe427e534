/* Threads inside one call: parts of the work on threads beside the
 * calling one, every part ended before the call returns.  The threads are
 * made for the call and joined by it, or kept by a crew between calls,
 * waiting blocked on gates (gate.h). */
#ifndef VELMORA_THREADS_H
#define VELMORA_THREADS_H

/* The most threads one call uses. */
constexpr int MAXSLOTS = 256;

/* Threads kept between calls, made as the calls need them. */
struct crew;

/* A crew for calls of at most `most` slots, the calling thread's
 * included; it makes no thread yet.  Through zalloc. */
crew *crew_new(int most);

/* Ends every thread of c (each is between parts) and releases c; null is
 * ignored. */
void crew_end(crew *c);

/* Runs part(arg, 0) on the calling thread and part(arg, s) for s = 1 ...
 * slots - 1 on threads of c (made now if c has fewer), or, when c is
 * null, on threads made for this call and joined before it returns; the
 * call returns when every part has ended.  A thread that cannot be made
 * is skipped, its part not run: the parts must share their work so that
 * any subset of them, slot 0 included, does it all.  The calling thread
 * starts its part at once: without c, one thread makes the others
 * meanwhile. */
void runparts(crew *c, int slots, void (*part)(void *arg, int slot), void *arg);

/* The processors this process may run on (at least 1). */
int machinecores();

/* The cap set by the environment variable VELMORA_THREADS (a positive
 * integer), or 0 when it is unset or not one. */
int threadcap();

#endif
