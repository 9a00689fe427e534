/*
 * The band sweep.  Row i of dimension m is the AND of rows i ... i + m - 1
 * of dimension 1 (the pair (i + k, j + k) sits at the same word and bit of
 * row i + k as (i, j) in row i), so a ring of the last maxm rows of
 * dimension 1 is all that the counts need: the running AND of row i with
 * rows i + 1, i + 2, ... gives dimensions 2, 3, ... in turn, each counted
 * through the tail masks of row i.  Once that AND is empty so are all
 * higher dimensions of the row.
 *
 * The triangle of rows 0 ... N - 1 is cut into tiles of a few hundred
 * words by a few hundred rows, and the tiles into columns of a few tiles
 * one above the other (the same words of later rows).  Each column warms
 * its ring with maxm - 1 rows once, at its top: a tile's last rows are
 * the next tile's first ones, so its ring carries on.  A column needs
 * nothing from any other, so threads take columns as they come free, and
 * add integer counts: the sums are the same for any number of threads
 * and any order.
 */
#include "band.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "gate.h"
#include "masks.h"
#include "profile.h"
#include "threads.h"

struct queue;

/* A stage of the work before the sweep: items that the threads take as
 * they come, and an ending, run by the thread that ends the last item. */
struct stage {
    int items;
    void (*run)(queue *q, int item);
    void (*end)(queue *q);
};
constexpr int MAXSTAGES = 5;

struct queue {
    const sweep *s;
    const dimension1 *d;
    dim1sums *sums;
    /* the work in columns: `rows` rows (a few tiles' rows) over one
     * tile's words; `blocks` blocks of such rows hold `columns` of them */
    int blocks, rows;
    std::int64_t columns;
    std::atomic<std::int64_t> next; /* the next column after the kept ones */
    int slots;
    std::atomic<int> kept[MAXSLOTS]; /* kept[s]: column s taken */
    std::atomic<int> stopped;
    /* dimension 1 in stages, each begun when the one before has ended */
    stage stages[MAXSTAGES];
    int nstages;
    std::atomic<int> taken[MAXSTAGES], ended[MAXSTAGES];
    gate ready; /* the stages ended */
    edgetables edges; /* the slots' edge ranges (pairs.h) */
    splitsort split;
    dim1sums parts[SPLITPER * MAXSLOTS];
};

/* Rows [i0, i1) over words u0 ... of one tile, counts added into t.  The
 * tile above it in its column, if `warm` is false, left rows i0 ... i0 +
 * maxm - 2 in the ring, each over as many words as this tile reads of it
 * or more; false when the tile's rows end before i1, and with them the
 * column. */
static bool dotile(const sweep *s, int i0, int i1, int u0, bool warm, std::uint16_t *ring, edgerange *e,
                   std::int64_t *t)
{
    const dimension1 *d = s->d;
    const workspace *w = d->w;
    const kernels *kern = d->k;
    int M = s->maxm, n = d->n, stride = ringstride(w);
    int u1 = std::min(u0 + tilewords(w), rowwords(n, i0));
    auto slot = [&](std::int64_t r) { return ring + static_cast<std::ptrdiff_t>(r % M) * stride; };
    /* ring row r serves rows r - M + 1 ... r, of which the first (or i0)
     * is the longest: only that many words of it are ever read */
    auto make = [&](int r) {
        int first = std::max(i0, r - M + 1);
        int count = std::min(u1, rowwords(n, first)) - u0;
        if (count > 0)
            makerow(d, r, u0, count, slot(r), e);
    };
    if (warm)
        for (int r = i0; r < i0 + M - 1; r++)
            make(r);
    for (int i = i0; i < i1; i++) {
        make(i + M - 1);
        int words = rowwords(n, i);
        if (words <= u0)
            return false; /* every later row is as short or shorter */
        int count = std::min(u1, words) - u0;
        /* ring row i serves no row after i: it is masked and raised in place */
        std::uint16_t *acc = slot(i);
        int last = words - 1 - u0;
        if (last < count && s->remove > 0) {
            int mask[2];
            genmask(i, n, 15, s->remove, mask);
            acc[last] &= static_cast<std::uint16_t>(mask[0]);
            if (last >= 1)
                acc[last - 1] &= static_cast<std::uint16_t>(mask[1]);
        } else if (last == count && s->remove > 0) {
            /* the row's last word lies in the next tile, its second-to-last here */
            int mask[2];
            genmask(i, n, 15, s->remove, mask);
            acc[count - 1] &= static_cast<std::uint16_t>(mask[1]);
        }
        /* the rows after it, up to the highest dimension */
        const std::uint16_t *next[RINGROWS];
        int dims = M - 1;
#ifdef VELMORA_PROFILE
        if (profile_dim1only)
            continue;
#endif
        int at = i % M; /* acc's ring row; the next rows follow it, wrapping to 0 */
        for (int k = 0; k < dims; k++) {
            int j = at + k + 1 < M ? at + k + 1 : at + k + 1 - M;
            next[k] = ring + static_cast<std::ptrdiff_t>(j) * stride;
        }
        kern->raiserow(acc, next, dims, count, s->count1, t);
    }
    return true;
}

/* Points from which the sort and the windows are shared by the threads:
 * below it they take a millisecond or less on one. */
constexpr int SHAREDFROM = 16384;

static void serial(queue *q, int)
{
    dim1run(q->d, q->sums);
}

/* The points of the series, measured or not. */
static int points(const queue *q)
{
    return q->d->n;
}

static void cuts(queue *q, int)
{
    split_cuts(q->d->w, points(q), &q->split);
}

static void countchunk(queue *q, int c)
{
    split_count(q->d->w, points(q), &q->split, c);
}

static void places(queue *q)
{
    split_places(points(q), &q->split);
}

static void scatterchunk(queue *q, int c)
{
    split_scatter(q->d->w, points(q), &q->split, c);
}

static void sortbucket(queue *q, int b)
{
    split_sort(q->d->w, &q->split, b);
}

/* The sort's ending: only a mark for the profiler. */
static void marksorted(queue *)
{
    profile_mark(PROF_SORT);
}

/* the sort's second table is free once the sort has ended: it holds each
 * entry's g */
static std::int64_t *gs(const queue *q)
{
    return reinterpret_cast<std::int64_t *>(q->d->w->spare);
}

static void windowchunk(queue *q, int c)
{
    windows_part(q->d, q->split.chunks, c, gs(q), &q->parts[c]);
}

static void windowsum(queue *q)
{
    windows_total(q->d, q->parts, q->split.chunks, gs(q), q->sums);
    edgelinks(q->d);
    profile_mark(PROF_PAIRS);
}

/* The stages of dimension 1: the sort and the windows shared by `slots`
 * threads when the call is ranked and large, dim1run on one otherwise. */
static void planstages(queue *q, int slots)
{
    const dimension1 *d = q->d;
    int k = 0;
    if (d->ranked && slots > 1 && d->n >= SHAREDFROM) {
        int chunks = SPLITPER * slots;
        q->split = splitarrays(d->w, chunks);
        q->stages[k++] = stage{1, cuts, nullptr};
        q->stages[k++] = stage{chunks, countchunk, places};
        q->stages[k++] = stage{chunks, scatterchunk, nullptr};
        q->stages[k++] = stage{chunks, sortbucket, marksorted};
        q->stages[k++] = stage{chunks, windowchunk, windowsum};
    } else {
        q->stages[k++] = stage{1, serial, nullptr};
    }
    q->nstages = k;
    for (int p = 0; p < k; p++) {
        q->taken[p].store(0, std::memory_order_relaxed);
        q->ended[p].store(0, std::memory_order_relaxed);
    }
    gate_init(&q->ready, 0);
}

/* A thread's share of the stages: items of each stage as long as there
 * are any, then a wait for the stage's end. */
static void runstages(queue *q)
{
    for (int p = 0; p < q->nstages; p++) {
        gate_until(&q->ready, p);
        const stage &st = q->stages[p];
        for (;;) {
            int item = q->taken[p].fetch_add(1, std::memory_order_relaxed);
            if (item >= st.items)
                break;
            st.run(q, item);
            if (q->ended[p].fetch_add(1, std::memory_order_acq_rel) + 1 == st.items) {
                if (st.end)
                    st.end(q);
                q->ready.word.store(p + 1, std::memory_order_seq_cst);
                gate_wake(&q->ready);
            }
        }
    }
    gate_until(&q->ready, q->nstages);
}

static bool stopping(queue *q)
{
    const std::atomic<int> *stop = q->s->d->w->set.stop;
    if (stop && stop->load(std::memory_order_relaxed)) {
        q->stopped.store(1, std::memory_order_relaxed);
        return true;
    }
    return false;
}

/* Column `column`'s tiles from the top down, into t; the stop flag is
 * read between them. */
static void runcolumn(queue *q, std::int64_t column, std::uint16_t *ring, edgerange *e, std::int64_t *t)
{
    const sweep *s = q->s;
    const workspace *w = s->d->w;
    const std::int64_t *starts = w->tilestart;
    int b = static_cast<int>(std::upper_bound(starts, starts + q->blocks + 1, column) - starts) - 1;
    int i0 = s->r0 + b * q->rows;
    int i1 = static_cast<int>(std::min<std::int64_t>(s->r1, static_cast<std::int64_t>(i0) + q->rows));
    int u0 = static_cast<int>(column - starts[b]) * tilewords(w);
    for (std::int64_t j = i0; j < i1; j += tilerows(w)) {
        if (j > i0 && stopping(q))
            return;
        int end = static_cast<int>(std::min<std::int64_t>(i1, j + tilerows(w)));
        if (!dotile(s, static_cast<int>(j), end, u0, j == i0, ring, e, t))
            return;
    }
}

/* The next column for a slot: first the one kept for it (column `slot`),
 * so that no slot goes without, then the rest in order as they come free,
 * then any kept column whose slot has not taken it; -1 when none is left. */
static std::int64_t nextcolumn(queue *q, int slot, bool *first)
{
    if (*first) {
        *first = false;
        if (!q->kept[slot].exchange(1, std::memory_order_relaxed))
            return slot;
    }
    std::int64_t column = q->next.fetch_add(1, std::memory_order_relaxed);
    if (column < q->columns)
        return column;
    for (int k = 0; k < q->slots; k++)
        if (!q->kept[k].load(std::memory_order_relaxed) && !q->kept[k].exchange(1, std::memory_order_relaxed))
            return k;
    return -1;
}

static void part(void *arg, int slotno)
{
    queue *q = static_cast<queue *>(arg);
    runstages(q);
    const workspace *w = q->s->d->w;
    std::uint16_t *ring = w->rings + static_cast<std::ptrdiff_t>(slotno) * RINGROWS * ringstride(w);
    std::int64_t t[RINGROWS] = {};
    edgerange edges, *e = nullptr;
    if (q->edges.mem) {
        edgestart(&q->edges, slotno, &edges);
        e = &edges;
    }
    bool first = true;
    for (;;) {
        if (stopping(q))
            break;
        std::int64_t column = nextcolumn(q, slotno, &first);
        if (column < 0)
            break;
        runcolumn(q, column, ring, e, t);
    }
    std::int64_t *out = w->counts + static_cast<std::ptrdiff_t>(slotno) * RINGROWS;
    for (int m = 0; m < RINGROWS; m++)
        out[m] = t[m];
}

double fkcsweepcost(double rows, double N, int maxm)
{
    /* the rows [r0, r1) of a triangle of N hold about rows * (N - mean
     * row) / 15 words */
    return rows * N / 30 * (maxm + 2);
}

int callthreads(const workspace *w, int rows, int N, int maxm)
{
    if (rows <= 0 || maxm < 2)
        return 1;
    int limit = fkcthreads(&w->set);
    /* one thread more for every few milliseconds' worth of row words */
    double units = fkcsweepcost(rows, N, maxm);
    double per = w->set.perthread > 0 ? static_cast<double>(w->set.perthread) : 4e6;
    double want = 1 + units / per;
    return want < limit ? static_cast<int>(want) : limit;
}

/* Columns per slot that a sweep aims at: enough for the threads to end
 * close together, few enough that warming the rings costs little. */
constexpr int COLUMNSPER = 8;

/* The rows of a column for `slots` threads: as many tiles' rows as keep
 * COLUMNSPER columns a slot, at least one tile's, at most the sweep's. */
static int columnrows(const sweep *s, int slots)
{
    const workspace *w = s->d->w;
    int rows = s->r1 - s->r0, blocks = rowblocks(w, rows);
    std::int64_t tiles = 0;
    for (int b = 0; b < blocks; b++)
        tiles += (rowwords(s->d->n, s->r0 + b * tilerows(w)) - 1) / tilewords(w) + 1;
    std::int64_t per = std::max<std::int64_t>(1, tiles / (static_cast<std::int64_t>(COLUMNSPER) * slots));
    return static_cast<int>(std::min<std::int64_t>(per * tilerows(w), rows));
}

bool bandcounts(const sweep *s, int slots, std::int64_t *t, dim1sums *sums)
{
    const dimension1 *d = s->d;
    workspace *w = d->w;
    for (int m = 0; m < RINGROWS; m++)
        t[m] = 0;
    queue q;
    q.s = s;
    q.d = d;
    q.sums = sums;
    q.stopped.store(0, std::memory_order_relaxed);
    if (s->r1 <= s->r0 || (s->maxm < 2 && !s->count1)) {
        dim1run(d, sums);
        return true;
    }
    /* at most rowblocks(r1 - r0) blocks, as the arrays are made for */
    q.rows = columnrows(s, slots);
    q.blocks = (s->r1 - s->r0 - 1) / q.rows + 1;
    w->tilestart[0] = 0;
    for (int b = 0; b < q.blocks; b++) {
        int words = rowwords(d->n, s->r0 + b * q.rows);
        w->tilestart[b + 1] = w->tilestart[b] + (words - 1) / tilewords(w) + 1;
    }
    q.columns = w->tilestart[q.blocks];
    if (slots > q.columns)
        slots = static_cast<int>(q.columns);
    if (slots > w->slots) /* the processors counted again may be more */
        slots = w->slots;
    q.edges = edgeplan(d, slots);
    /* a slot whose thread could not be made leaves its counts as they are */
    for (std::int64_t c = 0; c < static_cast<std::int64_t>(slots) * RINGROWS; c++)
        w->counts[c] = 0;
    q.slots = slots;
    for (int k = 0; k < slots; k++)
        q.kept[k].store(0, std::memory_order_relaxed);
    q.next.store(slots, std::memory_order_relaxed);
    planstages(&q, slots);
    runparts(callcrew(w), slots, part, &q);
    for (int p = 0; p < slots; p++)
        for (int m = 1; m <= s->maxm; m++)
            t[m] += w->counts[static_cast<std::ptrdiff_t>(p) * RINGROWS + m];
    return !q.stopped.load(std::memory_order_relaxed);
}
