// SPDX-License-Identifier: MIT
/*
 * sizeless_list.h - std::list<char *> of libstdc++'s older ABI, which keeps
 * no size: its splice of a range relinks the range without counting it.
 *
 * The split of List_split walks to the middle once and relinks; the list of
 * the current ABI counts a spliced range again (std::distance), so it would
 * walk twice.  This one is the peer that walks once.  Its unit is compiled
 * with _GLIBCXX_USE_CXX11_ABI=0 and shares no standard type with the rest
 * of the benchmark, hence the plain functions.
 */
#ifndef VESK_BENCH_SIZELESS_LIST_H
#define VESK_BENCH_SIZELESS_LIST_H

struct SizelessList;

/* A list of values[0] .. values[n-1]. */
SizelessList *SizelessList_create(char *const *values, int n);
void SizelessList_destroy(SizelessList *list);

/* Walks front = n - n / 2 nodes (the count List_split moves), splices
 * them into a new list and back again; returns the last value moved. */
char *SizelessList_split_rejoin(SizelessList *list, int front);

#endif /* VESK_BENCH_SIZELESS_LIST_H */
