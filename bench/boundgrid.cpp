/*
 * Survival counts straight from the definition.  Row r of dimension 1
 * holds the pairs (r, j), j > r, pair p = j - r - 1 at bit 14 - p % 15 of
 * word p / 15, set when |x[j] - x[r]| <= eps in doubles.  Row i of
 * dimension m is the AND of rows i ... i + m - 1 word by word (pair
 * (i + k, j + k) sits where (i, j) does), kept to the measured pairs
 * j < N.  Rows are taken in blocks of 256 by as many threads as asked,
 * each block with its own ring of the last M rows of dimension 1.
 */
#include "boundgrid.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

const char *const grainnames[GRAINS] = {"word", "16-word vector", "256-word segment", "row"};

namespace {

constexpr int BLOCK = 256;

struct problem {
    const double *x;
    int n, N, M;
    double eps;
};

struct bitcounts {
    unsigned char c[1 << 15];
    bitcounts()
    {
        for (int v = 0; v < (1 << 15); v++)
            c[v] = static_cast<unsigned char>(__builtin_popcount(static_cast<unsigned>(v)));
    }
};

const bitcounts bits;

/* Words of measured row i: one per 15 pairs (i, j), i < j < N. */
int measuredwords(int N, int i)
{
    return i < N ? (N - 1 - i + 14) / 15 : 0;
}

/* The first `words` words of row r of dimension 1. */
void dim1row(const problem &p, int r, int words, std::uint16_t *out)
{
    double xr = p.x[r];
    for (int u = 0; u < words; u++) {
        unsigned word = 0;
        for (int k = 0; k < 15; k++) {
            std::int64_t j = r + 1 + 15 * static_cast<std::int64_t>(u) + k;
            if (j < p.n && std::fabs(p.x[j] - xr) <= p.eps)
                word |= 1u << (14 - k);
        }
        out[u] = static_cast<std::uint16_t>(word);
    }
}

std::int64_t count(const std::uint16_t *row, int words)
{
    std::int64_t t = 0;
    for (int u = 0; u < words; u++)
        t += bits.c[row[u]];
    return t;
}

/* Adds the words that each grain must still raise; false when the row is all zero. */
bool tally(const std::uint16_t *row, int words, survival *s, int m)
{
    std::int64_t nonzero = 0;
    bool rowalive = false;
    for (int seg = 0; seg < words; seg += 256) {
        bool segalive = false;
        int segend = std::min(words, seg + 256);
        for (int v = seg; v < segend; v += 16) {
            int vend = std::min(segend, v + 16);
            int here = 0;
            for (int u = v; u < vend; u++)
                here += row[u] != 0;
            nonzero += here;
            s->work[GRAIN_VECTOR] += here ? vend - v : 0;
            segalive = segalive || here;
        }
        s->work[GRAIN_SEGMENT] += segalive ? segend - seg : 0;
        rowalive = rowalive || segalive;
    }
    s->alive[m] += nonzero;
    s->work[GRAIN_ROW] += rowalive ? words : 0;
    return rowalive;
}

/* Rows [i0, i1) of the measured triangle, counts added into s. */
void block(const problem &p, int i0, int i1, std::vector<std::uint16_t> &ring, survival *s)
{
    int M = p.M, stride = measuredwords(p.N, i0) + 1;
    auto slot = [&](int r) { return ring.data() + static_cast<std::ptrdiff_t>(r % M) * stride; };
    /* ring row r serves rows r - M + 1 ... r, the first of them the longest */
    auto make = [&](int r) { dim1row(p, r, measuredwords(p.N, std::max(i0, r - M + 1)), slot(r)); };
    for (int r = i0; r < i0 + M - 1; r++)
        make(r);
    for (int i = i0; i < i1; i++) {
        make(i + M - 1);
        int words = measuredwords(p.N, i);
        std::uint16_t *acc = slot(i);
        int keep = (p.N - 1 - i) - 15 * (words - 1); /* measured pairs in the last word */
        acc[words - 1] &= static_cast<std::uint16_t>(((1u << keep) - 1) << (15 - keep));
        s->words += words;
        s->t[1] += count(acc, words);
        for (int m = 2; m <= M && tally(acc, words, s, m - 1); m++) {
            const std::uint16_t *next = slot(i + m - 1);
            for (int u = 0; u < words; u++)
                acc[u] &= next[u];
            s->t[m] += count(acc, words);
            if (m == M)
                s->alive[M] += words - std::count(acc, acc + words, 0);
        }
    }
}

void add(survival *into, const survival &s)
{
    into->words += s.words;
    for (int m = 0; m < 17; m++) {
        into->t[m] += s.t[m];
        into->alive[m] += s.alive[m];
    }
    for (int g = 0; g < GRAINS; g++)
        into->work[g] += s.work[g];
}

} // namespace

survival survive(const std::vector<double> &x, int M, double eps, int threads)
{
    int n = static_cast<int>(x.size());
    problem p{x.data(), n, n - M + 1, M, eps};
    int blocks = (p.N - 1 + BLOCK - 1) / BLOCK; /* row N - 1 has no pairs */
    std::atomic<int> next{0};
    std::vector<survival> parts(threads, survival{});
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; t++)
        pool.emplace_back([&, t] {
            std::vector<std::uint16_t> ring(static_cast<std::size_t>(M) * (measuredwords(p.N, 0) + 1));
            for (int b; (b = next.fetch_add(1)) < blocks;)
                block(p, b * BLOCK, std::min(p.N - 1, (b + 1) * BLOCK), ring, &parts[t]);
        });
    for (std::thread &th : pool)
        th.join();
    survival all{};
    for (const survival &s : parts)
        add(&all, s);
    for (int m = 1; m < M; m++)
        all.work[GRAIN_WORD] += all.alive[m];
    return all;
}
