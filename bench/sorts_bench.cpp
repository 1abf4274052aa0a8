// SPDX-License-Identifier: MIT
/*
 * sorts_bench.cpp - the list sorts against std::list::sort, and the DArray
 * sort adapters against std::sort and std::stable_sort.
 *
 * One iteration is one sort of n values in a fixed random order.  Before
 * each, outside the timed region, the container is put back in that order:
 * the lists get the pool's values back node by node (List_merge_sort2, which
 * moves string contents, gets its 6-byte buffers refilled), the arrays get
 * the pool's pointers back.  All sorts compare with strcmp.
 */
#include <algorithm>
#include <list>
#include <vector>

#include "bench_support.h"
#include "vesk/darray.h"
#include "vesk/darray_sorting.h"
#include "vesk/list.h"
#include "vesk/list_sorting.h"

using namespace vesk_bench;

namespace {

/* ---- lists ---------------------------------------------------------- */

/* Gives the nodes of list, in their current order, the values of source
 * in its order. */
void list_refill(List *list, const std::vector<char *> &source)
{
    int i = 0;
    for (ListNode *node = list->first; node != NULL; node = node->next) {
        node->value = source[i++];
    }
}

List *list_of(const std::vector<char *> &source, int n)
{
    List *list = List_create();
    for (int i = 0; i < n; i++) {
        List_push(list, source[i]);
    }
    return list;
}

/* The pass structure of the natural merge sort and the bubble sort is
 * quadratic on random input: these run on the small sizes only. */
void list_bubble_sort(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    List *list = list_of(values(), n);
    Stopwatch watch;
    for (auto _ : state) {
        list_refill(list, values());
        watch.start();
        List_bubble_sort(list, compare_strings);
        watch.stop(state);
    }
    List_destroy(list);
    set_ops(state, 1);
    state.SetComplexityN(n);
}

void list_merge_sort(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    List *list = list_of(values(), n);
    Stopwatch watch;
    for (auto _ : state) {
        list_refill(list, values());
        watch.start();
        benchmark::DoNotOptimize(List_merge_sort(list, compare_strings));
        watch.stop(state);
    }
    List_destroy(list);
    set_ops(state, 1);
    state.SetComplexityN(n);
}

/* The strings move between the nodes' own 6-byte buffers. */
void list_merge_sort2(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    ValueBuffers buffers(n);
    List *list = list_of(buffers.slots, n);
    const std::vector<char *> &pool = values();
    Stopwatch watch;
    for (auto _ : state) {
        for (int i = 0; i < n; i++) {
            std::memcpy(buffers.slots[i], pool[i], kValueWidth);
        }
        watch.start();
        benchmark::DoNotOptimize(List_merge_sort2(list, compare_strings));
        watch.stop(state);
    }
    List_destroy(list);
    set_ops(state, 1);
    state.SetComplexityN(n);
}

void std_list_sort(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    const std::vector<char *> &pool = values();
    std::list<char *> list(pool.begin(), pool.begin() + n);
    Stopwatch watch;
    for (auto _ : state) {
        std::copy(pool.begin(), pool.begin() + n, list.begin());
        watch.start();
        list.sort(less_strings);
        watch.stop(state);
        benchmark::DoNotOptimize(list.front());
    }
    set_ops(state, 1);
    state.SetComplexityN(n);
}

/* ---- arrays --------------------------------------------------------- */

DArray *darray_of(int n)
{
    DArray *array = DArray_create(0, DARRAY_DEFAULT_EXPAND_RATE);
    for (int i = 0; i < n; i++) {
        DArray_push(array, values()[i]);
    }
    return array;
}

/* One DArray sort adapter, timed on the pool's order each iteration. */
template <int (*Sort)(DArray *, DArray_compare)>
void darray_sort(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    DArray *array = darray_of(n);
    const std::vector<char *> &pool = values();
    Stopwatch watch;
    for (auto _ : state) {
        std::copy(pool.begin(), pool.begin() + n, array->contents);
        watch.start();
        benchmark::DoNotOptimize(Sort(array, compare_slots));
        watch.stop(state);
    }
    DArray_destroy(array);
    set_ops(state, 1);
    state.SetComplexityN(n);
}

template <bool Stable> void std_vector_sort(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    const std::vector<char *> &pool = values();
    std::vector<char *> vec(pool.begin(), pool.begin() + n);
    Stopwatch watch;
    for (auto _ : state) {
        std::copy(pool.begin(), pool.begin() + n, vec.begin());
        watch.start();
        if (Stable) {
            std::stable_sort(vec.begin(), vec.end(), less_strings);
        } else {
            std::sort(vec.begin(), vec.end(), less_strings);
        }
        watch.stop(state);
        benchmark::DoNotOptimize(vec.data());
    }
    set_ops(state, 1);
    state.SetComplexityN(n);
}

} // namespace

BENCHMARK(list_bubble_sort)
    ->Name("List_bubble_sort")
    ->VESK_BENCH_SMALL_SIZES->UseManualTime()
    ->Complexity();
BENCHMARK(list_merge_sort)
    ->Name("List_merge_sort")
    ->VESK_BENCH_SMALL_SIZES->UseManualTime()
    ->Complexity();
BENCHMARK(list_merge_sort2)
    ->Name("List_merge_sort2")
    ->VESK_BENCH_LINEAR_SIZES->UseManualTime()
    ->Complexity();
BENCHMARK(std_list_sort)
    ->Name("list_sort")
    ->VESK_BENCH_LINEAR_SIZES->UseManualTime()
    ->Complexity();
/* The peer again on the small sizes, so that the quadratic sorts have a
 * partner at every n they run at. */
BENCHMARK(std_list_sort)
    ->Name("list_sort_small")
    ->VESK_BENCH_SMALL_SIZES->UseManualTime()
    ->Complexity();

BENCHMARK(darray_sort<DArray_qsort>)
    ->Name("DArray_qsort")
    ->VESK_BENCH_LINEAR_SIZES->UseManualTime()
    ->Complexity();
BENCHMARK(darray_sort<DArray_heapsort>)
    ->Name("DArray_heapsort")
    ->VESK_BENCH_LINEAR_SIZES->UseManualTime()
    ->Complexity();
BENCHMARK(darray_sort<DArray_mergesort>)
    ->Name("DArray_mergesort")
    ->VESK_BENCH_LINEAR_SIZES->UseManualTime()
    ->Complexity();
BENCHMARK(std_vector_sort<false>)
    ->Name("std_sort")
    ->VESK_BENCH_LINEAR_SIZES->UseManualTime()
    ->Complexity();
BENCHMARK(std_vector_sort<true>)
    ->Name("std_stable_sort")
    ->VESK_BENCH_LINEAR_SIZES->UseManualTime()
    ->Complexity();
