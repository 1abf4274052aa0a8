// SPDX-License-Identifier: MIT
/*
 * merge_nodewise.h - the natural merge sort as it was before Split and
 * Merge moved whole runs: the same passes and comparisons, one node
 * relinked per value.  Kept in the benchmark as the yardstick of the
 * run-at-a-time version.
 */
#ifndef VESK_BENCH_MERGE_NODEWISE_H
#define VESK_BENCH_MERGE_NODEWISE_H

#include "vesk/list_sorting.h"

List *merge_sort_nodewise(List *list, List_compare cmp);

#endif /* VESK_BENCH_MERGE_NODEWISE_H */
