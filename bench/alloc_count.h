// SPDX-License-Identifier: MIT
/*
 * alloc_count.h - counts of what libvesk's reallocs did, and page faults,
 * for the benchmarks that explain a cost by them.
 *
 * A program that links alloc_count.cpp links with -Wl,--wrap=realloc: the
 * reallocs of its own objects and of libvesk (a static archive) then pass
 * through the counting wrapper; the C++ library's allocations do not.  A
 * realloc that returns another address moved the block: a block in a
 * mapping of its own is moved by remapping its pages, any other by copying
 * its bytes, and only those count as bytes copied.
 */
#ifndef VESK_BENCH_ALLOC_COUNT_H
#define VESK_BENCH_ALLOC_COUNT_H

struct AllocCounts {
    long reallocs;
    long moves;
    long remaps;
    long bytes_copied;
};

/* Running totals since the start of the process. */
extern AllocCounts alloc_counts;

/* Minor and major page faults of the process so far. */
long page_faults();

#endif /* VESK_BENCH_ALLOC_COUNT_H */
