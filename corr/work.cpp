/* Workspaces: made, sized and released on the calling thread. */
#include "work.h"

#include <cstdlib>

#include "kernels.h"
#include "memory.h"
#include "threads.h"

// Holds one caller's arrays and settings between calls, so that repeated calls of the same shape
// allocate nothing new. The make functions replace an array group only when it is missing or does
// not fit, and its old contents are lost. Thread limits are worked out afresh from the settings,
// and fkcparts applies them before handing work to the kept crew or to threads of the call's own.
workspace *workspace_new(const fkcsettings *settings)
{
    workspace *w = static_cast<workspace *>(zalloc(1, sizeof(workspace)));
    if (settings)
        w->set = *settings;
    return w;
}

void workspace_free(workspace *w)
{
    if (!w)
        return;
    freeall(w);
    std::free(w);
}

const fkcsettings *workspace_settings(const workspace *w)
{
    return &w->set;
}

// The smallest of the limits that are set wins: 8 processors, an environment cap of 6 and a
// setting of 4 give 4. Zero or negative settings, or null, set no limit.
int fkcthreads(const fkcsettings *settings)
{
    int limit = machinecores(), cap = threadcap();
    if (cap > 0 && cap < limit)
        limit = cap;
    if (settings && settings->threads > 0 && settings->threads < limit)
        limit = settings->threads;
    return limit < MAXSLOTS ? limit : MAXSLOTS;
}

int tilerows(const workspace *w)
{
    return w->set.tilerows > 0 ? w->set.tilerows : 256;
}

/* At most 4,096 words: an edge range's points are told apart by the low
 * 16 bits of their time indices (pairs.h).  By default, the width that
 * the kernel set in use raises fastest. */
int tilewords(const workspace *w)
{
    int words = w->set.tilewords > 0 ? w->set.tilewords : pickkernels(&w->set)->tilewords;
    return words < 4096 ? words : 4096;
}

// With the default 256 words: (256 + 16 + 31) / 32 * 32 = 288 words, or 9 lines of 64 bytes.
int ringstride(const workspace *w)
{
    /* a whole number of cache lines per row */
    return (tilewords(w) + RINGSLACK + 31) / 32 * 32;
}

static void freepoints(workspace *w)
{
    std::free(w->lo);
    std::free(w->hi);
    std::free(w->rankmem);
    w->lo = w->hi = nullptr;
    w->rankmem = nullptr;
    w->pointn = 0;
    w->rankpad = 0;
}

static void makepoints(workspace *w, int n, int blocks)
{
    /* a ring row may read ranks up to a tile's rows and a few words past
     * the end of the series: those read the sentinel, a rank outside every
     * window */
    int pad = tilerows(w) + 128;
    if (!w->rankmem || w->pointn != n || w->rankpad != pad) {
        freepoints(w);
        std::uint64_t count = n > 0 ? static_cast<std::uint64_t>(n) : 0;
        w->lo = static_cast<int *>(zalloc(count, sizeof(int)));
        w->hi = static_cast<int *>(zalloc(count, sizeof(int)));
        w->rankmem = static_cast<std::uint16_t *>(zalloc(count + pad, sizeof(std::uint16_t)));
        for (int q = 0; q < pad; q++)
            w->rankmem[q] = 0xFFFF;
        w->pointn = n;
        w->rankpad = pad;
    }
    if (!w->tilestart || w->blockcap < blocks) {
        std::free(w->tilestart);
        w->tilestart = nullptr;
        w->tilestart = static_cast<std::int64_t *>(zalloc(static_cast<std::uint64_t>(blocks) + 1, sizeof(std::int64_t)));
        w->blockcap = blocks;
    }
}

static void freeslots(workspace *w)
{
    std::free(w->ringmem);
    std::free(w->counts);
    std::free(w->splitkeys);
    std::free(w->splitcounts);
    std::free(w->splitfirst);
    w->ringmem = nullptr;
    w->rings = nullptr;
    w->counts = nullptr;
    w->splitkeys = nullptr;
    w->splitcounts = nullptr;
    w->splitfirst = nullptr;
    w->slots = 0;
}

/* Rings and count rows for as many slots as the workspace may use. */
static void makeslots(workspace *w)
{
    int slots = fkcthreads(&w->set);
    if (w->rings && w->slots >= slots)
        return;
    freeslots(w);
    /* each slot's ring starts on a cache line of its own */
    std::uint64_t words = static_cast<std::uint64_t>(RINGROWS) * ringstride(w);
    w->ringmem = zalloc(words * slots * sizeof(std::uint16_t) + 64, 1);
    std::uintptr_t at = reinterpret_cast<std::uintptr_t>(w->ringmem);
    w->rings = reinterpret_cast<std::uint16_t *>((at + 63) & ~static_cast<std::uintptr_t>(63));
    w->counts = static_cast<std::int64_t *>(zalloc(static_cast<std::uint64_t>(slots) * RINGROWS, sizeof(std::int64_t)));
    std::uint64_t cap = static_cast<std::uint64_t>(slots) * SPLITPER;
    w->splitkeys = static_cast<std::uint64_t *>(zalloc(18 * cap, sizeof(std::uint64_t)));
    w->splitcounts = static_cast<unsigned *>(zalloc(cap * cap, sizeof(unsigned)));
    w->splitfirst = static_cast<int *>(zalloc(cap + 1, sizeof(int)));
    w->slots = slots;
}

// Needs makepoints and makeslots first, as it only copies their pointers. With 4 chunks the sample
// takes keys 0 to 63 and the cuts start at 64.
splitsort splitarrays(const workspace *w, int chunks)
{
    /* each entry's bucket waits in `lo`, which the windows fill after */
    return splitsort{chunks, chunks, w->splitkeys, w->splitkeys + 16 * chunks, 0, w->splitcounts, w->splitfirst, w->lo};
}

void makearrays(workspace *w, int n, int blocks, bool ranked)
{
    postab_get(w, n);
    if (ranked)
        postab_spare(w, n);
    makepoints(w, n, blocks);
    makeslots(w);
    callcrew(w);
}

// The crew's size is fixed when it is first made, and it stays until freeall.
crew *callcrew(workspace *w)
{
    if (w->set.keepthreads && !w->kept)
        w->kept = crew_new(fkcthreads(&w->set));
    return w->kept;
}

void fkcparts(workspace *w, int slots, void (*part)(void *, int), void *arg)
{
    int most = fkcthreads(&w->set);
    runparts(callcrew(w), slots < most ? slots : most, part, arg);
}

// The crew ends first, so its threads are joined before the arrays go. Settings survive and every
// pointer becomes null, so the workspace can be filled again.
void freeall(workspace *w)
{
    crew_end(w->kept);
    freepoints(w);
    std::free(w->tilestart);
    freeslots(w);
    std::free(w->table);
    std::free(w->spare);
    fkcsettings kept = w->set;
    *w = workspace{};
    w->set = kept;
}
