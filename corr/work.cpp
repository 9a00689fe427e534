/* The one instance of the work arrays, made and released on the calling
 * thread.  A plain aggregate of pointers and integers: it is zero at load,
 * with nothing run to make it so. */
#include "work.h"

#include <cstdlib>

#include "memory.h"

static workspace work;

workspace *modulework()
{
    return &work;
}

int tilerows(const workspace *w)
{
    return w->tilerows > 0 ? w->tilerows : 256;
}

int tilewords(const workspace *w)
{
    return w->tilewords > 0 ? w->tilewords : 256;
}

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

void makepoints(workspace *w, int n, int blocks)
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

void makeslots(workspace *w, int slots)
{
    if (w->rings && w->slots >= slots)
        return;
    std::free(w->ringmem);
    std::free(w->counts);
    w->ringmem = nullptr;
    w->rings = nullptr;
    w->counts = nullptr;
    /* each slot's ring starts on a cache line of its own */
    std::uint64_t words = static_cast<std::uint64_t>(RINGROWS) * ringstride(w);
    w->ringmem = zalloc(words * slots * sizeof(std::uint16_t) + 64, 1);
    std::uintptr_t at = reinterpret_cast<std::uintptr_t>(w->ringmem);
    w->rings = reinterpret_cast<std::uint16_t *>((at + 63) & ~static_cast<std::uintptr_t>(63));
    w->counts = static_cast<std::int64_t *>(zalloc(static_cast<std::uint64_t>(slots) * RINGROWS, sizeof(std::int64_t)));
    w->slots = slots;
}

const int *makelookup(workspace *w)
{
    if (!w->lookup) {
        w->lookup = static_cast<int *>(zalloc(32768, sizeof(int)));
        for (int v = 0; v < 32768; v++) {
            int count = 0;
            for (int k = 0; k < 15; k++)
                count += v >> k & 1;
            w->lookup[v] = count;
        }
    }
    return w->lookup;
}

void freework(workspace *w)
{
    freepoints(w);
    std::free(w->tilestart);
    std::free(w->ringmem);
    std::free(w->counts);
    std::free(w->lookup);
    std::free(w->table);
    std::free(w->spare);
    int rows = w->tilerows, words = w->tilewords;
    std::int64_t perthread = w->perthread;
    *w = workspace{};
    /* the shape is a setting, not an array */
    w->tilerows = rows;
    w->tilewords = words;
    w->perthread = perthread;
}
