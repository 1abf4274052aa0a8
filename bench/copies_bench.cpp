// SPDX-License-Identifier: MIT
/*
 * copies_bench.cpp - the three copy loops of the copy_loops program against
 * memcpy, in bytes per second, at 999 bytes (the program's own size),
 * 64 KiB (in cache) and 16 MiB (out of cache).
 *
 * The program's source unit is compiled into this one with its main
 * renamed, so the loops measured are exactly the program's.
 */
#include <cstring>
#include <memory>
#include <vector>

#include "bench_support.h"

#define main copy_loops_main
#include "programs/copy_loops.cpp" // NOLINT(bugprone-suspicious-include)
#undef main

namespace {

using CopyFunction = int (*)(char *from, char *to, int count);

/* memcpy in the shape of the loops, so all four run through one template. */
int memcpy_copy(char *from, char *to, int count)
{
    std::memcpy(to, from, static_cast<size_t>(count));
    return count;
}

/* The two buffers of a copy, placed the same way in every run: the source
 * at the start of a page, the destination half a page into the page after
 * the source's last.  Where the allocator placed them, the loops and
 * memcpy ran at one of two speeds from one run to the next: a load whose
 * address matches an earlier store's in its low 12 bits waits for it (4K
 * aliasing), and whether the two buffers met so depended on what was
 * allocated before. */
class CopyBuffers {
  public:
    explicit CopyBuffers(size_t size)
        : block_(2 * size + 3 * kPage), size_(size)
    {
        void *start = block_.data();
        size_t space = block_.size();
        from_ = static_cast<char *>(
            std::align(kPage, 2 * size + 2 * kPage, start, space));
        to_ = from_ + (size + kPage - 1) / kPage * kPage + kPage / 2;
        std::memset(from_, 'x', size);
        std::memset(to_, 'y', size);
    }
    char *from() const
    {
        return from_;
    }
    char *to() const
    {
        return to_;
    }
    bool equal() const
    {
        return std::memcmp(from_, to_, size_) == 0;
    }

  private:
    static constexpr size_t kPage = 4096;
    std::vector<char> block_;
    size_t size_;
    char *from_ = nullptr;
    char *to_ = nullptr;
};

template <CopyFunction Copy> void copy_bytes(benchmark::State &state)
{
    const int size = static_cast<int>(state.range(0));
    CopyBuffers buffers(static_cast<size_t>(size));
    for (auto _ : state) {
        benchmark::DoNotOptimize(Copy(buffers.from(), buffers.to(), size));
        benchmark::ClobberMemory();
    }
    if (!buffers.equal()) {
        state.SkipWithError("the copy is not equal to its source");
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(size));
    vesk_bench::set_ops(state, size);
}

} // namespace

#define VESK_COPY_SIZES ArgName("bytes")->Arg(999)->Arg(64 << 10)->Arg(16 << 20)

BENCHMARK(copy_bytes<normal_copy>)->Name("normal_copy")->VESK_COPY_SIZES;
BENCHMARK(copy_bytes<duffs_device>)->Name("duffs_device")->VESK_COPY_SIZES;
BENCHMARK(copy_bytes<vells_device>)->Name("vells_device")->VESK_COPY_SIZES;
BENCHMARK(copy_bytes<memcpy_copy>)->Name("memcpy")->VESK_COPY_SIZES;
