/* A gate: a count that threads wait on, which only grows.  A wait spins
 * for a short while, then blocks. */
#ifndef VELMORA_GATE_H
#define VELMORA_GATE_H

#include <atomic>

/* A wait blocks on a futex on Linux, on Windows' condition variable, and
 * elsewhere (macOS, the BSDs) on a POSIX one: the portable wait, which
 * VELMORA_PORTABLE_WAIT selects on Linux too, so that it is tested. */
#if defined(__linux__) && !defined(VELMORA_PORTABLE_WAIT)
#define VELMORA_FUTEX 1
#endif

/* gate_until blocks, after a short spin, until the count reaches `want`;
 * whoever raises it calls gate_wake after.  gate_init before first use; a
 * gate needs no release. */
struct gate {
    std::atomic<int> word;
    std::atomic<int> sleepers;
#if !defined(VELMORA_FUTEX)
    /* the system's lock and condition variable, which gate.cpp keeps
     * here (and checks that they fit), so that no platform header
     * reaches the files that use a gate */
    alignas(8) unsigned char sys[128];
#endif
};
void gate_init(gate *g, int value);
void gate_until(gate *g, int want);
void gate_wake(gate *g);

#endif
