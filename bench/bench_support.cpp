// SPDX-License-Identifier: MIT
/*
 * bench_support.cpp - the value pool and index permutations of the
 * benchmarks.  A fixed-seed generator keeps every run on the same data.
 */
#include "bench_support.h"

#include <algorithm>
#include <random>

namespace vesk_bench {

namespace {

constexpr unsigned kSeed = 20240611u;

struct Pool {
    std::vector<char> block;
    std::vector<char *> pointers;

    Pool() : block(static_cast<size_t>(kMaxN) * kValueWidth), pointers(kMaxN)
    {
        // A fixed seed: every run measures the same values.
        std::mt19937 gen(kSeed); // NOLINT(cert-msc32-c,cert-msc51-cpp)
        std::uniform_int_distribution<int> letter('a', 'z');
        for (int i = 0; i < kMaxN; i++) {
            char *slot = block.data() + static_cast<size_t>(i) * kValueWidth;
            for (int k = 0; k < kValueWidth - 1; k++) {
                slot[k] = static_cast<char>(letter(gen));
            }
            slot[kValueWidth - 1] = '\0';
            pointers[i] = slot;
        }
        /* Shuffled, so that neither the addresses nor the contents of
         * neighbouring values are in order. */
        std::shuffle(pointers.begin(), pointers.end(), gen);
    }
};

} // namespace

const std::vector<char *> &values()
{
    static const Pool pool;
    return pool.pointers;
}

std::vector<int> random_indices(int n)
{
    std::vector<int> indices(static_cast<size_t>(n));
    for (int i = 0; i < n; i++) {
        indices[i] = i;
    }
    std::mt19937 gen(kSeed + static_cast<unsigned>(n));
    std::shuffle(indices.begin(), indices.end(), gen);
    return indices;
}

ValueBuffers::ValueBuffers(int n, Layout layout)
    : block(static_cast<size_t>(n) * kValueWidth), slots(static_cast<size_t>(n))
{
    std::vector<int> place = random_indices(n);
    for (int i = 0; i < n; i++) {
        size_t slot = layout == Layout::shuffled ? place[i] : i;
        slots[i] = block.data() + slot * kValueWidth;
    }
    refill();
}

void ValueBuffers::refill()
{
    const std::vector<char *> &pool = values();
    for (size_t i = 0; i < slots.size(); i++) {
        std::memcpy(slots[i], pool[i], kValueWidth);
    }
}

} // namespace vesk_bench
