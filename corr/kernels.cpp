/*
 * The per-row kernels' table, the one place that chooses among the sets,
 * and the portable set; the x86 sets are in kernelsx86.cpp (popcnt, SSE2,
 * AVX2) and kernels512.cpp (AVX-512), each function there built for its
 * own set alone.
 *
 * A row is raised through every dimension it survives and left as soon
 * as it is empty.  How finely each set tells live words from dead ones is
 * its own measure: leaving a part of a row early costs a mispredicted
 * branch, which pays only where it spares more work than that.  The
 * portable set leaves each four words as they die, the count through a
 * 15-bit table.  All sets give the same bits and counts; the counts of a
 * row are summed in registers and added to the caller's once.
 *
 * The set is the settings' own, else the processor's best, which the
 * environment's VELMORA_KERNELS may name instead (a set the processor
 * runs, in any case, blanks around it ignored; read once, on the first
 * call that chooses).  A name of no set, or of one the processor does not
 * run, leaves the best set, and a note that the front ends show.
 */
#include "kernelsets.h"

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fkc.h"

namespace {

/* The set bits among bits 0 ... 14 of every v, made by the compiler: a
 * constant of the image, so that no code runs at load. */
struct bitcounts {
    std::uint8_t v[32768];
    constexpr bitcounts() : v()
    {
        for (int i = 1; i < 32768; i++)
            v[i] = static_cast<std::uint8_t>(v[i >> 1] + (i & 1));
    }
};

constexpr bitcounts bits15;

} // namespace

static inline int tablecount(std::uint64_t a)
{
    return bits15.v[a & 0x7FFF] + bits15.v[a >> 16 & 0x7FFF] + bits15.v[a >> 32 & 0x7FFF] + bits15.v[a >> 48];
}

/* Words [u, count) one at a time, for the portable set's tail. */
static void raisewords(std::uint16_t *row, const std::uint16_t *const *next, int dims, int u, int count,
                       bool count1, std::int64_t *t)
{
    for (; u < count; u++) {
        unsigned a = row[u];
        if (count1)
            t[1] += bits15.v[a];
        for (int k = 0; k < dims && a; k++) {
            a &= next[k][u];
            t[k + 2] += bits15.v[a];
        }
    }
}

/* Four words at a time, counted through the table. */
static void raiseportable(std::uint16_t *row, const std::uint16_t *const *next, int dims, int count,
                          bool count1, std::int64_t *t)
{
    std::int64_t s[DIMS] = {};
    int u = 0;
    for (; u + 4 <= count; u += 4) {
        std::uint64_t a = load4(row + u);
        if (count1)
            s[1] += tablecount(a);
        for (int k = 0; k < dims; k++) {
            a &= load4(next[k] + u);
            if (!a)
                break;
            s[k + 2] += tablecount(a);
        }
    }
    for (int k = count1 ? 1 : 2; k <= dims + 1; k++)
        t[k] += s[k];
    raisewords(row, next, dims, u, count, count1, t);
}

static bool always()
{
    return true;
}

static const kernels portable = {"portable", always, rankportable, raiseportable, 256};

/* From the plainest to the fastest: a processor that runs a set runs
 * every one before it (each set's test asks for the features of the sets
 * before it too), so the sets it runs are the first few. */
static const kernels *const sets[] = {
    &portable,
#ifdef VELMORA_X86
    &popcntset,
    &avx2set,
    &avx512set,
#endif
};

/* The sets this processor runs: the first so many of `sets`. */
static int running()
{
    int count = 1; /* the portable set runs everywhere */
    while (count < static_cast<int>(sizeof sets / sizeof sets[0]) && sets[count]->runs())
        count++;
    return count;
}

/* the processor's choice: a fact of the machine, made once, and what
 * the environment's name came to */
static std::atomic<const kernels *> chosen;
static char note[200];

/* VELMORA_KERNELS's name as a set's: blanks at either end and case do not
 * count; null when it names none. */
static const kernels *named(const char *v)
{
    std::size_t a = 0, b = std::strlen(v);
    while (a < b && std::isspace(static_cast<unsigned char>(v[a])))
        a++;
    while (b > a && std::isspace(static_cast<unsigned char>(v[b - 1])))
        b--;
    for (const kernels *s : sets) {
        std::size_t len = std::strlen(s->name), i = 0;
        while (i < len && a + i < b && std::tolower(static_cast<unsigned char>(v[a + i])) == s->name[i])
            i++;
        if (i == len && a + len == b)
            return s;
    }
    return nullptr;
}

/* The names of the sets, or of those the processor runs, ", " between. */
static void names(char *out, std::size_t size, bool runs)
{
    out[0] = '\0';
    int count = runs ? running() : static_cast<int>(sizeof sets / sizeof sets[0]);
    for (int i = 0; i < count; i++)
        std::snprintf(out + std::strlen(out), size - std::strlen(out), "%s%s", out[0] ? ", " : "", sets[i]->name);
}

/* The processor's best set, or the one VELMORA_KERNELS names. */
static const kernels *decide()
{
    const kernels *k = sets[running() - 1];
    const char *v = std::getenv("VELMORA_KERNELS");
    if (!v)
        return k;
    const kernels *want = named(v);
    if (want && want->runs())
        return want;
    char known[64], runs[64];
    names(known, sizeof known, false);
    names(runs, sizeof runs, true);
    if (want)
        std::snprintf(note, sizeof note, "VELMORA_KERNELS=%s: this processor does not run it (it runs %s); %s is used",
                      want->name, runs, k->name);
    else
        std::snprintf(note, sizeof note, "VELMORA_KERNELS=%.40s names no kernel set (%s); %s is used", v, known,
                      k->name);
    return k;
}

const kernels *pickkernels(const fkcsettings *set)
{
    if (set && set->kern)
        return set->kern;
    static std::atomic<int> deciding{0};
    const kernels *k = chosen.load(std::memory_order_acquire);
    int first = 0;
    if (!k && deciding.compare_exchange_strong(first, 1)) {
        k = decide();
        chosen.store(k, std::memory_order_release);
    }
    while (!k) /* another thread decides */
        k = chosen.load(std::memory_order_acquire);
    return k;
}

fkckernels kernelsinuse()
{
    fkckernels out{pickkernels(nullptr)->name, {}, note};
    names(out.runs, sizeof out.runs, true);
    return out;
}

const kernels *const *allkernels(int *count)
{
    *count = running();
    return sets;
}
