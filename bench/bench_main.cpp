// SPDX-License-Identifier: MIT
/*
 * bench_main.cpp - main of vesk_bench: chooses glibc's allocator regime,
 * then runs the benchmarks.
 *
 *   vesk_bench [--vesk_heap] [--benchmark_OPTION...]
 *
 * By default the allocator keeps glibc's settings, those every program
 * has: a block above the mmap threshold (128 KiB at first) comes from a
 * mapping of its own, and freeing such a block raises the threshold to its
 * size, so a long-running program that fills and frees large blocks soon
 * serves them from the heap, which it may trim again.  That is the
 * headline regime of the page.
 *
 * --vesk_heap fixes both thresholds before any case runs instead (mallopt):
 * every block up to 32 MiB lives in the heap and the heap is never given
 * back, so every case meets the same allocator whatever ran before it;
 * the page's "mallopt heap" column.
 */
#include <malloc.h>

#include <string>

#include "bench_support.h"

int main(int argc, char **argv)
{
    bool heap = false;
    int kept = 1;
    for (int i = 1; i < argc; i++) {
        if (std::string(argv[i]) == "--vesk_heap") {
            heap = true;
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    if (heap && (mallopt(M_MMAP_THRESHOLD, vesk_bench::kMmapThreshold) != 1 ||
                 mallopt(M_TRIM_THRESHOLD, vesk_bench::kTrimThreshold) != 1)) {
        fprintf(stderr, "vesk_bench: mallopt refused the thresholds\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 2;
    }
    benchmark::AddCustomContext("allocator", heap ? "heap" : "default");
    benchmark::AddCustomContext("mmap_threshold",
                                std::to_string(vesk_bench::kMmapThreshold));
    benchmark::AddCustomContext("trim_threshold",
                                std::to_string(vesk_bench::kTrimThreshold));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
