/* Correlation integrals of a series: C(1), the triple estimate K and C(m)
 * for m = 2 ... maxm, all over the first N = n - remove points.  Every
 * routine works on a workspace that its caller owns: one per concurrent
 * call, never shared by two calls at once. */
#ifndef VELMORA_FKC_H
#define VELMORA_FKC_H

#include <atomic>
#include <cstdint>

#include "counts.h"
#include "masks.h"

struct kernels;
struct workspace;

/* How a workspace's calls run.  Zero in every field: the defaults. */
struct fkcsettings {
    /* at most this many threads per call (0: every processor); the
     * environment's VELMORA_THREADS caps it further */
    int threads;
    /* tile shape of the sweep (rows, words: at most 4,096 of them) and
     * the work that earns a call one more thread; 0 for the defaults */
    int tilerows, tilewords;
    std::int64_t perthread;
    /* the kernel set (null: the processor's own choice) */
    const kernels *kern;
    /* when not null: set to non-zero, it makes the running call give up
     * between tiles; that call's counts are then not those of the series */
    const std::atomic<int> *stop;
    /* non-zero: the threads of the calls are kept, waiting blocked,
     * between calls until the workspace is freed (or freeall); zero: each
     * call makes its threads and joins them before it returns, so that
     * no thread outlives the call (code that may be unloaded) */
    int keepthreads;
};

/* A new workspace with these settings (null: the defaults); it holds no
 * arrays until its first call.  Fails only as the arrays do: through
 * outofmemory. */
workspace *workspace_new(const fkcsettings *settings);

/* Releases every array and the workspace itself, and ends its kept
 * threads; null is ignored. */
void workspace_free(workspace *w);

/* Runs part(arg, 0) on the calling thread and part(arg, s), s = 1 ...
 * slots - 1, at the same time on threads of the workspace (kept ones when
 * its settings keep them), at most fkcthreads of them in all, and returns
 * when every part has ended.  A part whose thread cannot be made is not
 * run: the parts must share their work so that any subset of them, slot
 * 0 included, does it all.  The workspace serves no other call
 * meanwhile. */
void fkcparts(workspace *w, int slots, void (*part)(void *arg, int slot), void *arg);

/* The kernel set the calls use when their settings name none, the sets
 * this processor runs (", " between), and a note when the environment's
 * VELMORA_KERNELS names no set that it runs, which front ends show once
 * (empty otherwise).  The first call makes the choice, if none has. */
struct fkckernels {
    const char *inuse;
    char runs[64];
    const char *note;
};
fkckernels kernelsinuse();

/* Makes ready the calling thread, at its start, for a failure that it may
 * throw later: the C++ runtime's thread-local block, which a throw needs
 * and which is made by malloc at its first use on each thread (a failure
 * there ends the process), is made now, from small blocks this thread has
 * just had and let go.  False, with nothing made, when those cannot be
 * had: the thread must then do nothing that may throw.  Every thread of
 * the workspaces' calls starts so. */
bool fkcthreadready();

/* A workspace of C++ callers, released when its owner leaves scope. */
struct ownedwork {
    workspace *w;
    explicit ownedwork(const fkcsettings *s = nullptr) : w(workspace_new(s)) {}
    explicit ownedwork(const fkcsettings &s) : w(workspace_new(&s)) {}
    ~ownedwork() { workspace_free(w); }
    ownedwork(const ownedwork &) = delete;
    ownedwork &operator=(const ownedwork &) = delete;
    operator workspace *() const { return w; }
};

/* The settings in force. */
const fkcsettings *workspace_settings(const workspace *w);

/* The threads a call with these settings (null: the defaults) may use at
 * most: every processor this process may run on, capped by the settings'
 * `threads` and by the environment's VELMORA_THREADS. */
int fkcthreads(const fkcsettings *settings);

/* The work of a sweep of `rows` rows of a triangle of N points up to
 * dimension maxm, in about nanoseconds of one thread: its row words times
 * the passes over them.  The measure by which a call earns its threads
 * (the settings' perthread), and by which other work is set beside it. */
double fkcsweepcost(double rows, double N, int maxm);

/* fkc, the fast routine for K and the C(m) (fkc_slow, the reference
 * routine, gives the same values the slow way): one sort, the windows of
 * dimension 1, then the rows of the packed triangular pair grid (15 pair
 * bits per 16-bit word) made a band at a time, raised by ANDs with the
 * rows after them and counted through tail masks, on as many threads as
 * the call earns.  Writes K through k, C(1) to c[1] and C(m) to c[m].
 * Limits: n >= 0, 0 <= remove <= 15, remove >= maxm - 1, maxm <= 16. */
void fkc(workspace *w, const double *x, int n, double *k, double *c, int maxm, int remove, double eps);

/* The counts behind fkc's integrals (same limits); false when the call was
 * stopped through the settings' flag. */
bool fkccount(workspace *w, const double *x, int n, int maxm, int remove, double eps, fkccounts *out);

/* The pair counts t[1] ... t[maxm] of the pairs (i, j), r0 <= i < r1,
 * i < j < N, of the same series and radius (same limits; 0 <= r0 <= r1 <=
 * N).  The counts of any split of [0, N) into ranges add up to those of
 * the whole.  false when stopped. */
bool fkcrows(workspace *w, const double *x, int n, int maxm, int remove, double eps, int r0, int r1,
             std::int64_t *t);

/* K, C(1) and C(m), m = 2 ... counts->maxm, as the counts give them: c[1]
 * and c[m]; c[0] is left alone. */
void fkcintegrals(const fkccounts *counts, double *k, double *c);

/* The grid-free reference routine: same arguments, same results, by sorting
 * the m-histories by their maximum norm.  Prints its progress on stdout.
 * Limits: n >= 0, n >= maxm - 1. */
void fkc_slow(workspace *w, const double *x, int n, double *k, double *c, int maxm, int remove, double eps);

/* Releases every work array of w and ends its kept threads; w stays
 * usable, and its next call makes them again. */
void freeall(workspace *w);

#endif
