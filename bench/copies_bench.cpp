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

template <CopyFunction Copy> void copy_bytes(benchmark::State &state)
{
    const int size = static_cast<int>(state.range(0));
    std::vector<char> from(static_cast<size_t>(size), 'x');
    std::vector<char> to(static_cast<size_t>(size), 'y');
    for (auto _ : state) {
        benchmark::DoNotOptimize(Copy(from.data(), to.data(), size));
        benchmark::ClobberMemory();
    }
    if (to != from) {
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
