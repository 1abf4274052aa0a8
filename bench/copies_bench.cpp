// SPDX-License-Identifier: MIT
/*
 * copies_bench.cpp - the three copy loops of the copy_loops program against
 * memcpy and a streaming read, in bytes per second, at sizes chosen by where
 * a copy's source and destination together fit: in L1, in L2 (half of each
 * level, read from sysfs) and past L3 (256 MiB each).  memcpy and the read
 * are the machine's bandwidth, the limit of any copy loop.
 *
 * The program's source unit is compiled into this one with its main
 * renamed, so the loops measured are exactly the program's.
 */
#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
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

/* Reads the source once, sixteen bytes a load into four sums: the
 * streaming read that bounds every copy from above.  The source starts a
 * page, so its blocks are aligned. */
void stream_read(benchmark::State &state)
{
    using Block = uint64_t __attribute__((vector_size(16), may_alias));
    const size_t size = static_cast<size_t>(state.range(0));
    CopyBuffers buffers(size);
    const auto *from = reinterpret_cast<const Block *>(buffers.from());
    const size_t blocks = size / sizeof(Block) / 4 * 4;
    for (auto _ : state) {
        Block a = {}, b = {}, c = {}, d = {};
        for (size_t i = 0; i < blocks; i += 4) {
            a += from[i];
            b += from[i + 1];
            c += from[i + 2];
            d += from[i + 3];
        }
        a += b + c + d;
        benchmark::DoNotOptimize(a);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(size));
    vesk_bench::set_ops(state, static_cast<int>(size));
}

/* The size of the data cache of a level of CPU 0 in bytes, read from
 * sysfs; fallback where the machine does not say. */
int64_t cache_size(int level, int64_t fallback)
{
    for (int index = 0; index < 8; index++) {
        const std::string dir =
            "/sys/devices/system/cpu/cpu0/cache/index" + std::to_string(index);
        std::ifstream level_file(dir + "/level");
        std::ifstream type_file(dir + "/type");
        std::ifstream size_file(dir + "/size");
        int found = 0;
        std::string type;
        std::string size;
        if (!(level_file >> found) || !(type_file >> type) ||
            !(size_file >> size)) {
            break;
        }
        if (found != level || type == "Instruction" || size.empty()) {
            continue;
        }
        const int64_t kib = std::stoll(size);
        return size.back() == 'M' ? kib << 20 : kib << 10;
    }
    return fallback;
}

/* Every copy at three sizes: source and destination together take half of
 * L1, half of L2, and 512 MiB, past any L3. */
bool register_copies()
{
    const int64_t sizes[] = {cache_size(1, 32 << 10) / 4,
                             cache_size(2, 1 << 20) / 4, int64_t{256} << 20};
    const std::pair<const char *, void (*)(benchmark::State &)> cases[] = {
        {"normal_copy", copy_bytes<normal_copy>},
        {"duffs_device", copy_bytes<duffs_device>},
        {"vells_device", copy_bytes<vells_device>},
        {"memcpy", copy_bytes<memcpy_copy>},
        {"stream_read", stream_read},
    };
    for (const auto &[name, fn] : cases) {
        benchmark::internal::Benchmark *b =
            benchmark::RegisterBenchmark(name, fn);
        b->ArgName("bytes");
        for (const int64_t size : sizes) {
            b->Arg(size);
        }
    }
    return true;
}

[[maybe_unused]] const bool copies_registered = register_copies();

} // namespace
