/* The kernels of every set against their definitions: a row raised
 * through each dimension and counted, and a row of dimension 1 from
 * ranks.  (Their counts of ranges of rows: rows_test.cpp.) */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "../../corr/fkc.h"
#include "../../corr/kernels.h"
#include "../support/hooks.h"
#include "../support/seeded.h"

namespace {

int bitsof(unsigned v)
{
    int c = 0;
    for (; v; v >>= 1)
        c += v & 1;
    return c;
}

/* count words of 15 pair bits, each set with probability density / 256,
 * and runs of empty words here and there */
std::vector<std::uint16_t> pairwords(Rng &r, int count, unsigned density)
{
    std::vector<std::uint16_t> row(static_cast<std::size_t>(count));
    for (std::uint16_t &w : row) {
        unsigned v = 0;
        for (int b = 0; b < 15; b++)
            v |= static_cast<unsigned>(static_cast<unsigned>(r.below(256)) < density) << b;
        w = static_cast<std::uint16_t>(v);
    }
    int start = count > 0 ? r.below(count) : 0;
    for (int u = start; u < count && u < start + 40; u++)
        row[static_cast<std::size_t>(u)] = 0;
    return row;
}

} // namespace

TEST(RowKernels, EverySetRaisesAsTheDefinition)
{
    int count;
    const kernels *const *sets = allkernels(&count);
    Rng r(31);
    for (int words : {0, 1, 3, 4, 5, 15, 16, 17, 31, 32, 33, 63, 64, 65, 100, 128, 129, 200, 255, 256, 257, 300, 512, 600})
        for (unsigned density : {0u, 128u, 230u, 250u, 256u})
            for (int dims : {0, 1, 2, 7, 15}) {
                std::vector<std::uint16_t> row = pairwords(r, words, density);
                std::vector<std::vector<std::uint16_t>> next;
                for (int k = 0; k < dims; k++)
                    next.push_back(pairwords(r, words, density));
                std::int64_t want[MAXDIM + 2] = {};
                for (int u = 0; u < words; u++) {
                    unsigned a = row[static_cast<std::size_t>(u)];
                    want[1] += bitsof(a);
                    for (int k = 0; k < dims; k++) {
                        a &= next[static_cast<std::size_t>(k)][static_cast<std::size_t>(u)];
                        want[k + 2] += bitsof(a);
                    }
                }
                const std::uint16_t *rows[MAXDIM];
                for (int k = 0; k < dims; k++)
                    rows[k] = next[static_cast<std::size_t>(k)].data();
                for (int s = 0; s < count; s++)
                    for (bool count1 : {false, true}) {
                        std::vector<std::uint16_t> acc = row;
                        std::int64_t got[MAXDIM + 2] = {};
                        got[0] = 7;
                        sets[s]->raiserow(acc.data(), rows, dims, words, count1, got);
                        std::string what = std::string(sets[s]->name) + " words=" + std::to_string(words) +
                                           " density=" + std::to_string(density) + " dims=" + std::to_string(dims);
                        EXPECT_EQ(got[0], 7) << what;
                        EXPECT_EQ(got[1], count1 ? want[1] : 0) << what;
                        for (int m = 2; m <= MAXDIM + 1; m++)
                            EXPECT_EQ(got[m], m <= dims + 1 ? want[m] : 0) << what << " m=" << m;
                    }
            }
}

/* Ranks around every window edge, the sentinel 0xFFFF among them, and
 * windows that wrap past 0xFFFF, read from an array that holds exactly
 * the ranks a row may read. */
/* The sets this processor runs are the first entries of one constant
 * table, the portable set first, the same for threads that ask at once
 * (a table refilled on every call is a race that the thread sanitizer
 * reports), and the processor's choice is one of them. */
TEST(RowKernels, SetsAreOneConstantTable)
{
    int count = 0;
    const kernels *const *sets = allkernels(&count);
    ASSERT_GE(count, 1);
    EXPECT_STREQ(sets[0]->name, "portable");
    bool chosen = false;
    for (int k = 0; k < count; k++) {
        EXPECT_TRUE(sets[k]->runs()) << sets[k]->name;
        chosen = chosen || sets[k] == pickkernels(nullptr);
    }
    EXPECT_TRUE(chosen) << pickkernels(nullptr)->name;
    std::atomic<int> differ{0};
    std::vector<std::thread> askers;
    for (int t = 0; t < 4; t++)
        askers.emplace_back([&] {
            for (int i = 0; i < 200; i++) {
                int c = 0;
                const kernels *const *s = allkernels(&c);
                if (s != sets || c != count || s[c - 1] != sets[count - 1])
                    differ++;
            }
        });
    for (std::thread &t : askers)
        t.join();
    EXPECT_EQ(differ.load(), 0);
}

TEST(RowKernels, EverySetRanksAsTheDefinition)
{
    int count;
    const kernels *const *sets = allkernels(&count);
    Rng r(32);
    struct Window {
        unsigned lo, width;
    } windows[] = {{0, 0}, {100, 50}, {0, 0xFFFE}, {0xFFF0, 0x20}, {7, 0}, {65000, 534}};
    for (int words : {0, 1, 2, 3, 4, 5, 7, 8, 9, 16, 33, 70})
        for (const Window &win : windows) {
            std::size_t span = words > 0 ? static_cast<std::size_t>(15 * (words - 1) + 1 + 16) : 0;
            std::vector<std::uint16_t> ranks(span);
            for (std::uint16_t &v : ranks) {
                int pick = r.below(8);
                unsigned near = static_cast<unsigned>(r.below(5));
                v = static_cast<std::uint16_t>(pick == 0  ? 0xFFFFu
                                               : pick < 4 ? win.lo + win.width - 2 + near
                                               : pick < 6 ? win.lo - 2 + near
                                                          : static_cast<unsigned>(r.below(65536)));
            }
            const std::uint16_t *rev = words > 0 ? ranks.data() + 15 * (words - 1) + 1 : nullptr;
            std::vector<std::uint16_t> want(static_cast<std::size_t>(words));
            for (int w = 0; w < words; w++)
                for (int k = 0; k < 15; k++)
                    if (static_cast<std::uint16_t>(rev[k - 15 * w] - win.lo) <= win.width)
                        want[static_cast<std::size_t>(w)] |= static_cast<std::uint16_t>(1u << k);
            for (int s = 0; s < count; s++) {
                std::vector<std::uint16_t> got(static_cast<std::size_t>(words) + 1, 0xABCD);
                sets[s]->rankrow(rev, words, win.lo, win.width, got.data());
                EXPECT_EQ(got[static_cast<std::size_t>(words)], 0xABCD) << sets[s]->name;
                got.pop_back();
                EXPECT_EQ(got, want) << sets[s]->name << " words=" << words << " lo=" << win.lo
                                     << " width=" << win.width;
            }
        }
}
