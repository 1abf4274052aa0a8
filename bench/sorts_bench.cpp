// SPDX-License-Identifier: MIT
/*
 * sorts_bench.cpp - the list sorts against std::list::sort, and the DArray
 * sort adapters against std::sort and std::stable_sort.
 *
 * One iteration is one sort of n values in a fixed random order.  Before
 * each, outside the timed region, the container is put back as it was: the
 * lists get their nodes back in the order they were made and their values
 * back in them (List_merge_sort2, which moves string contents, gets its
 * 6-byte buffers refilled), the arrays get the pool's pointers back.  The
 * list sorts run on two layouts of the strings, each side on the same one:
 * neighbours in the list neighbours in memory, or at shuffled addresses.
 * Each array sort is paired with the std algorithm of its kind: quicksort
 * with std::sort, heapsort with make_heap + sort_heap, merge sort with
 * stable_sort.  All sorts compare with strcmp.  Next to the natural merge
 * sort run its comparator calls alone, replayed from a recording: the
 * time below which no version of that sort can go.
 */
#include <algorithm>
#include <iterator>
#include <list>
#include <utility>
#include <vector>

#include "bench_support.h"
#include "merge_nodewise.h"
#include "vesk/darray.h"
#include "vesk/darray_sorting.h"
#include "vesk/list.h"
#include "vesk/list_sorting.h"

using namespace vesk_bench;

namespace {

/* ---- lists ---------------------------------------------------------- */

/* A list of the buffers' values, whose first order can be put back after
 * a sort: the nodes relinked in the order they were made, node i given
 * value i again.  Both sides start every sort from the same chain of nodes
 * in allocation order, holding the same values at the same addresses. */
class SortList {
  public:
    explicit SortList(const ValueBuffers &buffers)
        : list_(List_create()), values_(buffers.slots)
    {
        for (char *value : values_) {
            List_push(list_, value);
            nodes_.push_back(list_->last);
        }
    }
    ~SortList()
    {
        List_destroy(list_);
    }
    SortList(const SortList &) = delete;
    SortList &operator=(const SortList &) = delete;

    List *get()
    {
        return list_;
    }
    void restore()
    {
        ListNode *prev = NULL;
        for (size_t i = 0; i < nodes_.size(); i++) {
            ListNode *node = nodes_[i];
            node->value = values_[i];
            node->prev = prev;
            node->next = NULL;
            if (prev) {
                prev->next = node;
            }
            prev = node;
        }
        list_->first = nodes_.empty() ? NULL : nodes_.front();
        list_->last = prev;
    }

  private:
    List *list_;
    std::vector<char *> values_;
    std::vector<ListNode *> nodes_;
};

/* The same for std::list: its sort relinks nodes with their values, so
 * splicing each node back to the end in the order it was made restores
 * the first order. */
class StdSortList {
  public:
    explicit StdSortList(const ValueBuffers &buffers)
    {
        for (char *value : buffers.slots) {
            list_.push_back(value);
            nodes_.push_back(std::prev(list_.end()));
        }
    }
    std::list<char *> &get()
    {
        return list_;
    }
    void restore()
    {
        for (auto it : nodes_) {
            list_.splice(list_.end(), list_, it);
        }
    }

  private:
    std::list<char *> list_;
    std::vector<std::list<char *>::iterator> nodes_;
};

using ListSort = void (*)(List *list);

void bubble_sort(List *list)
{
    List_bubble_sort(list, compare_strings);
}

void merge_sort(List *list)
{
    benchmark::DoNotOptimize(List_merge_sort(list, compare_strings));
}

void merge_sort_before(List *list)
{
    benchmark::DoNotOptimize(merge_sort_nodewise(list, compare_strings));
}

/* The comparator calls of one List_merge_sort: the arguments of each call,
 * in order, recorded from a sort of the same list. */
using CallPairs = std::vector<std::pair<const void *, const void *>>;
CallPairs *recorded_calls = nullptr;

int record_call(const void *a, const void *b)
{
    recorded_calls->emplace_back(a, b);
    return compare_strings(a, b);
}

/* List_merge_sort2 moves the strings between the nodes' own buffers. */
void merge_sort2(List *list)
{
    benchmark::DoNotOptimize(List_merge_sort2(list, compare_strings));
}

/* One sort of n values, in the layout given, from the same first order
 * each iteration. */
template <ListSort Sort, Layout L> void list_sort(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    ValueBuffers buffers(n, L);
    SortList list(buffers);
    Stopwatch watch;
    for (auto _ : state) {
        buffers.refill();
        list.restore();
        watch.start();
        Sort(list.get());
        watch.stop(state);
    }
    set_ops(state, 1);
}

/* The comparator calls of List_merge_sort without the sort: the same
 * calls, with the same arguments (the same strings at the same addresses)
 * in the same order, one after the other with nothing in between.  No
 * version of the sort, whatever it does between its calls, can take less
 * time than this. */
template <Layout L> void merge_sort_calls(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    ValueBuffers buffers(n, L);
    SortList list(buffers);
    CallPairs calls;
    recorded_calls = &calls;
    list.restore();
    List_merge_sort(list.get(), record_call);
    recorded_calls = nullptr;
    Stopwatch watch;
    for (auto _ : state) {
        int above = 0;
        watch.start();
        for (const auto &call : calls) {
            above += compare_strings(call.first, call.second) > 0;
        }
        watch.stop(state);
        benchmark::DoNotOptimize(above);
    }
    state.counters["calls"] = static_cast<double>(calls.size());
    set_ops(state, 1);
}

template <Layout L> void std_list_sort(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    ValueBuffers buffers(n, L);
    StdSortList list(buffers);
    Stopwatch watch;
    for (auto _ : state) {
        list.restore();
        watch.start();
        list.get().sort(less_strings);
        watch.stop(state);
        benchmark::DoNotOptimize(list.get().front());
    }
    set_ops(state, 1);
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
}

enum class StdSort {
    introsort,
    stable,
    heap
};

template <StdSort Kind> void std_vector_sort(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    const std::vector<char *> &pool = values();
    std::vector<char *> vec(pool.begin(), pool.begin() + n);
    Stopwatch watch;
    for (auto _ : state) {
        std::copy(pool.begin(), pool.begin() + n, vec.begin());
        watch.start();
        switch (Kind) {
        case StdSort::introsort:
            std::sort(vec.begin(), vec.end(), less_strings);
            break;
        case StdSort::stable:
            std::stable_sort(vec.begin(), vec.end(), less_strings);
            break;
        case StdSort::heap:
            std::make_heap(vec.begin(), vec.end(), less_strings);
            std::sort_heap(vec.begin(), vec.end(), less_strings);
            break;
        }
        watch.stop(state);
        benchmark::DoNotOptimize(vec.data());
    }
    set_ops(state, 1);
}

} // namespace

// NOLINTBEGIN(bugprone-macro-parentheses): fn is a template name and
// sizes a chain of calls; neither can stand in parentheses.
#define VESK_LIST_SORT(fn, name, sizes)                                        \
    BENCHMARK(fn<Layout::shuffled>)                                            \
        ->Name(name "_shuffled")                                               \
        ->sizes->UseManualTime();                                              \
    BENCHMARK(fn<Layout::contiguous>)                                          \
        ->Name(name "_contiguous")                                             \
        ->sizes->UseManualTime()
// NOLINTEND(bugprone-macro-parentheses)

template <Layout L> void list_bubble_sort(benchmark::State &state)
{
    list_sort<bubble_sort, L>(state);
}
template <Layout L> void list_merge_sort(benchmark::State &state)
{
    list_sort<merge_sort, L>(state);
}
template <Layout L> void list_merge_sort_before(benchmark::State &state)
{
    list_sort<merge_sort_before, L>(state);
}
template <Layout L> void list_merge_sort2(benchmark::State &state)
{
    list_sort<merge_sort2, L>(state);
}

/* The pass structure of the natural merge sort and the bubble sort is
 * quadratic on random input: these run on the small sizes only, and the
 * peer runs on those sizes too. */
VESK_LIST_SORT(list_bubble_sort, "List_bubble_sort", VESK_BENCH_SMALL_SIZES);
VESK_LIST_SORT(list_merge_sort, "List_merge_sort", VESK_BENCH_SMALL_SIZES);
VESK_LIST_SORT(list_merge_sort_before, "List_merge_sort_nodewise",
               VESK_BENCH_SMALL_SIZES);
VESK_LIST_SORT(merge_sort_calls, "List_merge_sort_calls",
               VESK_BENCH_SMALL_SIZES);
VESK_LIST_SORT(std_list_sort, "std_list_sort_small", VESK_BENCH_SMALL_SIZES);
VESK_LIST_SORT(list_merge_sort2, "List_merge_sort2", VESK_BENCH_LINEAR_SIZES);
VESK_LIST_SORT(std_list_sort, "std_list_sort", VESK_BENCH_LINEAR_SIZES);

BENCHMARK(darray_sort<DArray_qsort>)
    ->Name("DArray_qsort")
    ->VESK_BENCH_LINEAR_SIZES->UseManualTime();
BENCHMARK(darray_sort<DArray_heapsort>)
    ->Name("DArray_heapsort")
    ->VESK_BENCH_LINEAR_SIZES->UseManualTime();
BENCHMARK(darray_sort<DArray_mergesort>)
    ->Name("DArray_mergesort")
    ->VESK_BENCH_LINEAR_SIZES->UseManualTime();
BENCHMARK(std_vector_sort<StdSort::introsort>)
    ->Name("std_sort")
    ->VESK_BENCH_LINEAR_SIZES->UseManualTime();
BENCHMARK(std_vector_sort<StdSort::stable>)
    ->Name("std_stable_sort")
    ->VESK_BENCH_LINEAR_SIZES->UseManualTime();
BENCHMARK(std_vector_sort<StdSort::heap>)
    ->Name("std_heap_sort")
    ->VESK_BENCH_LINEAR_SIZES->UseManualTime();
