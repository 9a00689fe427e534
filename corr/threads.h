/* Threads inside one call: parts of the work on new threads beside the
 * calling one, every one joined before the call returns. */
#ifndef VELMORA_THREADS_H
#define VELMORA_THREADS_H

/* The most threads one call uses. */
constexpr int MAXSLOTS = 256;

/* Runs part(arg, 0) on the calling thread and part(arg, s) for s = 1 ...
 * slots - 1 on threads of their own, and returns when all have ended.  A
 * thread that cannot be made is skipped: the parts must share their work
 * so that any subset of them, slot 0 included, does it all.  When `first`
 * is not null, first(firstarg) runs on the calling thread while the
 * threads are being made, and no part starts before it has returned; it
 * must not allocate. */
void runparts(int slots, void (*part)(void *arg, int slot), void *arg, void (*first)(void *), void *firstarg);

/* The processors this process may run on (at least 1). */
int machinecores();

/* The cap set by the environment variable VELMORA_THREADS (a positive
 * integer), or 0 when it is unset or not one. */
int threadcap();

#endif
