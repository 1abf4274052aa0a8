// SPDX-License-Identifier: MIT
/*
 * bench_main.cpp - main of vesk_bench: fixes glibc's allocator mode, then
 * runs the benchmarks.
 *
 * By default glibc serves a block above its mmap threshold (128 KiB at
 * first) from a mapping of its own, and raises that threshold whenever such
 * a block is freed; the trim threshold follows it.  Which regime a large
 * block meets then depends on which cases ran before it.  Both thresholds
 * are set here once, before any case runs, so every block of every case
 * lives in the heap and the heap is never given back: the "in the heap"
 * regime of the page.  The other regime, a block in its own mapping in a
 * fresh process, is measured by vesk_growth.
 */
#include <malloc.h>

#include <string>

#include "bench_support.h"

int main(int argc, char **argv)
{
    if (mallopt(M_MMAP_THRESHOLD, vesk_bench::kMmapThreshold) != 1 ||
        mallopt(M_TRIM_THRESHOLD, vesk_bench::kTrimThreshold) != 1) {
        fprintf(stderr, "vesk_bench: mallopt refused the thresholds\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 2;
    }
    benchmark::AddCustomContext("mmap_threshold",
                                std::to_string(vesk_bench::kMmapThreshold));
    benchmark::AddCustomContext("trim_threshold",
                                std::to_string(vesk_bench::kTrimThreshold));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
