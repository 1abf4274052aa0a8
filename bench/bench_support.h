// SPDX-License-Identifier: MIT
/*
 * bench_support.h - what every benchmark of vesk_bench shares: the sizes it
 * runs at, a pool of test values, and the comparisons handed to the sorts.
 *
 * Each libvesk case is paired with the standard-library case a user would
 * write instead; the two run on the same values, at the same sizes, with
 * the same amount of setup inside and outside the timed region.  Every
 * case sets the counter "ops": how many operations one iteration performs,
 * so that the renderer can report time per operation.
 */
#ifndef VESK_BENCH_SUPPORT_H
#define VESK_BENCH_SUPPORT_H

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace vesk_bench {

/* The allocator mode of vesk_bench and of vesk_growth's heap rows: every
 * block up to 32 MiB (glibc's largest mmap threshold) comes from the heap,
 * and up to 1 GiB free at its top stays there. */
constexpr int kMmapThreshold = 32 << 20;
constexpr int kTrimThreshold = 1 << 30;

/* The largest n of any case. */
constexpr int kMaxN = 1000000;

/* Width of one pool value: five letters and the terminating zero, the
 * largest value List_merge_sort2 accepts. */
constexpr int kValueWidth = 6;

/*
 * The shared values: kMaxN strings of five random lower-case letters, each
 * in its own 6-byte slot of one block, in a fixed pseudo-random order (the
 * same in every run).  values()[i] points at slot i.  Nothing writes to the
 * pool; a sort that moves string contents works on a copy (ValueBuffers).
 */
const std::vector<char *> &values();

/* Distinct random indices 0 .. n-1 in a fixed pseudo-random order (a
 * permutation), for the random-access cases. */
std::vector<int> random_indices(int n);

/* Writable 6-byte buffers holding the first n pool strings, for the list
 * sorts, in one of two layouts: contiguous, value i of the list in slot i
 * of the block (neighbours in the list are neighbours in memory), or
 * shuffled, value i in a slot of a fixed random permutation.  A sort that
 * moves string contents gets them back with refill(). */
enum class Layout {
    contiguous,
    shuffled
};

struct ValueBuffers {
    std::vector<char> block;
    std::vector<char *> slots;
    ValueBuffers(int n, Layout layout);
    void refill();
};

/* Comparison of two strings, the shape of List_compare. */
inline int compare_strings(const void *a, const void *b)
{
    return std::strcmp(static_cast<const char *>(a),
                       static_cast<const char *>(b));
}

/* Comparison of two DArray slots holding string pointers, the shape of
 * DArray_compare: each argument is the address of a slot. */
inline int compare_slots(const void *a, const void *b)
{
    return std::strcmp(*static_cast<char *const *>(a),
                       *static_cast<char *const *>(b));
}

/* The same order as a strict-weak-ordering predicate for the std sorts. */
inline bool less_strings(const char *a, const char *b)
{
    return std::strcmp(a, b) < 0;
}

/* Times one region for UseManualTime cases. */
class Stopwatch {
  public:
    void start()
    {
        begin_ = std::chrono::steady_clock::now();
    }
    /* Hands the time since start to the benchmark as this iteration's. */
    void stop(benchmark::State &state)
    {
        auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(
            std::chrono::duration<double>(end - begin_).count());
    }

  private:
    std::chrono::steady_clock::time_point begin_{};
};

/* Records how many operations one iteration performs. */
inline void set_ops(benchmark::State &state, double ops)
{
    state.counters["ops"] = ops;
}

} // namespace vesk_bench

/* Sizes: linear-time operations run from 10^2 to 10^6; operations whose
 * total cost grows with n squared stop where one iteration still takes a
 * few milliseconds (QUADRATIC: moving every element per insertion) or a
 * few tens of milliseconds (SMALL: the quadratic sorts). */
#define VESK_BENCH_LINEAR_SIZES                                                \
    ArgName("n")->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000)
#define VESK_BENCH_QUADRATIC_SIZES                                             \
    ArgName("n")->Arg(100)->Arg(316)->Arg(1000)->Arg(3162)->Arg(10000)

#define VESK_BENCH_SMALL_SIZES                                                 \
    ArgName("n")->Arg(100)->Arg(316)->Arg(1000)->Arg(3162)

#endif /* VESK_BENCH_SUPPORT_H */
