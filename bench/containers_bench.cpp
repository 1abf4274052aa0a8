// SPDX-License-Identifier: MIT
/*
 * containers_bench.cpp - DArray against std::vector<void *>, List against
 * std::list<char *>, one operation at a time.
 *
 * Each pair does the same work on the same values: a case that builds its
 * container inside the loop also releases it inside the loop on both sides,
 * and a case that needs a prepared container prepares it outside the timed
 * region (UseManualTime) on both sides.
 *
 * The fill cases of the headline (push, push + shift) fill and release
 * their container once untimed before their loop: every fill timed is the
 * k-th of its process (k >= 2)
 * after k - 1 fills and frees, what a long-running program meets, and not
 * the first fill of a fresh heap.  Beside the headline pairs runs the
 * limit of the libvesk operation's contract (contract_limits.h).
 */
#include <iterator>
#include <list>
#include <vector>

#include "alloc_count.h"
#include "bench_support.h"
#include "contract_limits.h"
#include "sizeless_list.h"
#include "vesk/darray.h"
#include "vesk/list.h"

using namespace vesk_bench;

namespace {

/* ---- DArray against std::vector<void *> ---------------------------- */

/* Per iteration: the page faults of the loop, and what the reallocs of
 * libvesk did (a vector's growth does not pass through realloc). */
class GrowthCounters {
  public:
    GrowthCounters() : faults_(page_faults()), reallocs_(alloc_counts)
    {
    }
    void report(benchmark::State &state)
    {
        const auto avg = benchmark::Counter::kAvgIterations;
        state.counters["page_faults"] =
            benchmark::Counter(double(page_faults() - faults_), avg);
        state.counters["reallocs"] = benchmark::Counter(
            double(alloc_counts.reallocs - reallocs_.reallocs), avg);
        state.counters["moves"] = benchmark::Counter(
            double(alloc_counts.moves - reallocs_.moves), avg);
        state.counters["bytes_copied"] = benchmark::Counter(
            double(alloc_counts.bytes_copied - reallocs_.bytes_copied), avg);
    }

  private:
    long faults_;
    AllocCounts reallocs_;
};

/* Create, n pushes with PUSH, destroy: the array grows 300 slots at a
 * time. */
template <int (*PUSH)(DArray *, void *)>
void darray_fill(int n, const std::vector<char *> &pool)
{
    DArray *array = DArray_create(0, DARRAY_DEFAULT_EXPAND_RATE);
    for (int i = 0; i < n; i++) {
        PUSH(array, pool[i]);
    }
    benchmark::DoNotOptimize(array->contents);
    DArray_destroy(array);
}

template <int (*PUSH)(DArray *, void *)>
void darray_push_with(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    const std::vector<char *> &pool = values();
    darray_fill<PUSH>(n, pool);
    GrowthCounters counters;
    for (auto _ : state) {
        darray_fill<PUSH>(n, pool);
    }
    counters.report(state);
    set_ops(state, n);
}

void vector_fill(int n, const std::vector<char *> &pool)
{
    std::vector<void *> vec;
    for (int i = 0; i < n; i++) {
        vec.push_back(pool[i]);
    }
    benchmark::DoNotOptimize(vec.data());
}

void vector_push_back(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    const std::vector<char *> &pool = values();
    vector_fill(n, pool);
    GrowthCounters counters;
    for (auto _ : state) {
        vector_fill(n, pool);
    }
    counters.report(state);
    set_ops(state, n);
}

/* n pops of an array filled outside the timed region; every pop above 300
 * elements shrinks the block with a realloc. */
void darray_pop(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    const std::vector<char *> &pool = values();
    Stopwatch watch;
    for (auto _ : state) {
        DArray *array = DArray_create(0, DARRAY_DEFAULT_EXPAND_RATE);
        for (int i = 0; i < n; i++) {
            DArray_push(array, pool[i]);
        }
        watch.start();
        for (int i = 0; i < n; i++) {
            benchmark::DoNotOptimize(DArray_pop(array));
        }
        watch.stop(state);
        DArray_destroy(array);
    }
    set_ops(state, n);
}

void vector_pop_back(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    const std::vector<char *> &pool = values();
    Stopwatch watch;
    for (auto _ : state) {
        std::vector<void *> vec;
        for (int i = 0; i < n; i++) {
            vec.push_back(pool[i]);
        }
        watch.start();
        for (int i = 0; i < n; i++) {
            benchmark::DoNotOptimize(vec.back());
            vec.pop_back();
        }
        watch.stop(state);
    }
    set_ops(state, n);
}

/* n reads at distinct random indices of an n-element array; both sides
 * check the index (DArray_get against max, at() against size).  The reads
 * are summed and only the sum is kept, so that neither loop is held back by
 * a per-read barrier that forces the container's fields to be reloaded. */
template <void *(*GET)(DArray *, int)>
void darray_get_with(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    const std::vector<char *> &pool = values();
    const std::vector<int> indices = random_indices(n);
    DArray *array = DArray_create(0, DARRAY_DEFAULT_EXPAND_RATE);
    for (int i = 0; i < n; i++) {
        DArray_push(array, pool[i]);
    }
    for (auto _ : state) {
        uintptr_t sum = 0;
        for (int i = 0; i < n; i++) {
            sum += reinterpret_cast<uintptr_t>(GET(array, indices[i]));
        }
        benchmark::DoNotOptimize(sum);
    }
    DArray_destroy(array);
    set_ops(state, n);
}

void vector_at_get(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    const std::vector<char *> &pool = values();
    const std::vector<int> indices = random_indices(n);
    std::vector<void *> vec;
    for (int i = 0; i < n; i++) {
        vec.push_back(pool[i]);
    }
    for (auto _ : state) {
        uintptr_t sum = 0;
        for (int i = 0; i < n; i++) {
            sum += reinterpret_cast<uintptr_t>(
                vec.at(static_cast<size_t>(indices[i])));
        }
        benchmark::DoNotOptimize(sum);
    }
    set_ops(state, n);
}

/* n writes at distinct random indices, with the same index checks. */
void darray_set(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    const std::vector<char *> &pool = values();
    const std::vector<int> indices = random_indices(n);
    DArray *array = DArray_create(0, DARRAY_DEFAULT_EXPAND_RATE);
    for (int i = 0; i < n; i++) {
        DArray_push(array, pool[i]);
    }
    for (auto _ : state) {
        for (int i = 0; i < n; i++) {
            DArray_set(array, indices[i], pool[i]);
        }
        benchmark::ClobberMemory();
    }
    DArray_destroy(array);
    set_ops(state, n);
}

void vector_at_set(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    const std::vector<char *> &pool = values();
    const std::vector<int> indices = random_indices(n);
    std::vector<void *> vec;
    for (int i = 0; i < n; i++) {
        vec.push_back(pool[i]);
    }
    for (auto _ : state) {
        for (int i = 0; i < n; i++) {
            vec.at(static_cast<size_t>(indices[i])) = pool[i];
        }
        benchmark::ClobberMemory();
    }
    set_ops(state, n);
}

/* Create, n insertions at the front, destroy: each moves every element. */
void darray_unshift(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    const std::vector<char *> &pool = values();
    for (auto _ : state) {
        DArray *array = DArray_create(0, DARRAY_DEFAULT_EXPAND_RATE);
        for (int i = 0; i < n; i++) {
            DArray_unshift(array, pool[i]);
        }
        benchmark::DoNotOptimize(array->contents);
        DArray_destroy(array);
    }
    set_ops(state, n);
}

void vector_insert_begin(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    const std::vector<char *> &pool = values();
    for (auto _ : state) {
        std::vector<void *> vec;
        for (int i = 0; i < n; i++) {
            vec.insert(vec.begin(), pool[i]);
        }
        benchmark::DoNotOptimize(vec.data());
    }
    set_ops(state, n);
}

/* ---- List against std::list<char *> -------------------------------- */

List *list_of(int n)
{
    const std::vector<char *> &pool = values();
    List *list = List_create();
    for (int i = 0; i < n; i++) {
        List_push(list, pool[i]);
    }
    return list;
}

std::list<char *> std_list_of(int n)
{
    const std::vector<char *> &pool = values();
    return std::list<char *>(pool.begin(), pool.begin() + n);
}

/* Create, n pushes at the back with PUSH, n shifts from the front with
 * SHIFT, destroy: a queue's traffic. */
template <void (*PUSH)(List *, char *), char *(*SHIFT)(List *)>
void list_fill_drain(int n, const std::vector<char *> &pool)
{
    List *list = List_create();
    for (int i = 0; i < n; i++) {
        PUSH(list, pool[i]);
    }
    for (int i = 0; i < n; i++) {
        benchmark::DoNotOptimize(SHIFT(list));
    }
    List_destroy(list);
}

template <void (*PUSH)(List *, char *), char *(*SHIFT)(List *)>
void list_push_shift_with(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    const std::vector<char *> &pool = values();
    list_fill_drain<PUSH, SHIFT>(n, pool);
    for (auto _ : state) {
        list_fill_drain<PUSH, SHIFT>(n, pool);
    }
    set_ops(state, n);
}

void std_list_fill_drain(int n, const std::vector<char *> &pool)
{
    std::list<char *> list;
    for (int i = 0; i < n; i++) {
        list.push_back(pool[i]);
    }
    for (int i = 0; i < n; i++) {
        benchmark::DoNotOptimize(list.front());
        list.pop_front();
    }
}

void std_list_push_back_pop_front(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    const std::vector<char *> &pool = values();
    std_list_fill_drain(n, pool);
    for (auto _ : state) {
        std_list_fill_drain(n, pool);
    }
    set_ops(state, n);
}

/* Create, n insertions at the front, destroy. */
void list_unshift(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    const std::vector<char *> &pool = values();
    for (auto _ : state) {
        List *list = List_create();
        for (int i = 0; i < n; i++) {
            List_unshift(list, pool[i]);
        }
        benchmark::DoNotOptimize(list->first);
        List_destroy(list);
    }
    set_ops(state, n);
}

void std_list_push_front(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    const std::vector<char *> &pool = values();
    for (auto _ : state) {
        std::list<char *> list;
        for (int i = 0; i < n; i++) {
            list.push_front(pool[i]);
        }
        benchmark::DoNotOptimize(list.front());
    }
    set_ops(state, n);
}

/* The walk from the front to the middle node of an n-node list, timed on
 * its own: the removal below needs a node, and both libraries find it the
 * same way. */
void list_walk_middle(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    List *list = list_of(n);
    for (auto _ : state) {
        ListNode *node = list->first;
        for (int i = 0; i < n / 2; i++) {
            node = node->next;
        }
        benchmark::DoNotOptimize(node);
    }
    List_destroy(list);
    const int walked = n / 2; // nodes stepped over to reach the middle
    set_ops(state, walked);
}

void std_list_walk_middle(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    std::list<char *> list = std_list_of(n);
    for (auto _ : state) {
        auto it = std::next(list.begin(), n / 2);
        benchmark::DoNotOptimize(it);
    }
    const int walked = n / 2; // nodes stepped over to reach the middle
    set_ops(state, walked);
}

/* The removal of the middle node, found before the loop, and the insertion
 * of its value back in its place, so that every iteration sees the same
 * list; the new node is the next iteration's. */
void list_remove_middle(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    List *list = list_of(n);
    ListNode *node = list->first;
    for (int i = 0; i < n / 2; i++) {
        node = node->next;
    }
    for (auto _ : state) {
        ListNode *after = node->next;
        char *value = List_remove(list, node);
        List_insert_prev(list, after, value);
        node = after->prev;
        benchmark::DoNotOptimize(node);
    }
    List_destroy(list);
    set_ops(state, 1);
}

void std_list_erase_middle(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    std::list<char *> list = std_list_of(n);
    auto it = std::next(list.begin(), n / 2);
    for (auto _ : state) {
        char *value = *it;
        it = list.erase(it);
        it = list.insert(it, value);
        benchmark::DoNotOptimize(it);
    }
    set_ops(state, 1);
}

/* A shallow copy of an n-node list, released again. */
void list_copy(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    List *list = list_of(n);
    for (auto _ : state) {
        List *copy = List_copy(list);
        benchmark::DoNotOptimize(copy->first);
        List_destroy(copy);
    }
    List_destroy(list);
    set_ops(state, n);
}

void std_list_copy(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    const std::list<char *> list = std_list_of(n);
    for (auto _ : state) {
        std::list<char *> copy(list);
        benchmark::DoNotOptimize(copy.front());
    }
    set_ops(state, n);
}

/* One reversal in place of an n-node list. */
void list_reverse(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    List *list = list_of(n);
    for (auto _ : state) {
        benchmark::DoNotOptimize(List_reverse(list));
        benchmark::ClobberMemory();
    }
    List_destroy(list);
    set_ops(state, n);
}

void std_list_reverse(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    std::list<char *> list = std_list_of(n);
    for (auto _ : state) {
        list.reverse();
        benchmark::ClobberMemory();
    }
    set_ops(state, n);
}

/* One split of the front half of an n-node list into a new list (a walk of
 * ceil(n/2) nodes), and the relinking that puts it back (a constant-time
 * step on both sides). */
void list_split(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    List *list = list_of(n);
    for (auto _ : state) {
        List *front = List_split(list);
        benchmark::DoNotOptimize(front->last);
        /* Put the front chain back before the rest; the rest is never
         * empty, since the split keeps floor(n / 2) >= 1 values. */
        front->last->next = list->first;
        list->first->prev = front->last;
        list->first = front->first;
        list->count += front->count;
        front->first = NULL;
        front->last = NULL;
        front->count = 0;
        List_destroy(front);
    }
    List_destroy(list);
    set_ops(state, 1);
}

/* The same split and rejoin on the std::list that keeps no size, whose
 * splice of a range does not walk it again (see sizeless_list.h). */
void std_list_splice_half(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    SizelessList *list = SizelessList_create(values().data(), n);
    for (auto _ : state) {
        benchmark::DoNotOptimize(SizelessList_split_rejoin(list, n - n / 2));
    }
    SizelessList_destroy(list);
    set_ops(state, 1);
}

} // namespace

#define VESK_PAIR(fn, name) BENCHMARK(fn)->Name(name)

VESK_PAIR(darray_push_with<DArray_push>, "DArray_push")
    ->VESK_BENCH_LINEAR_SIZES;
VESK_PAIR(darray_push_with<limit_DArray_push>, "limit_DArray_push")
    ->VESK_BENCH_LINEAR_SIZES;
VESK_PAIR(vector_push_back, "std_vector_push_back")->VESK_BENCH_LINEAR_SIZES;
VESK_PAIR(darray_pop, "DArray_pop")->VESK_BENCH_LINEAR_SIZES->UseManualTime();
VESK_PAIR(vector_pop_back, "std_vector_pop_back")
    ->VESK_BENCH_LINEAR_SIZES->UseManualTime();
VESK_PAIR(darray_get_with<DArray_get>, "DArray_get")->VESK_BENCH_LINEAR_SIZES;
VESK_PAIR(darray_get_with<limit_DArray_get>, "limit_DArray_get")
    ->VESK_BENCH_LINEAR_SIZES;
VESK_PAIR(vector_at_get, "std_vector_at_get")->VESK_BENCH_LINEAR_SIZES;
VESK_PAIR(darray_set, "DArray_set")->VESK_BENCH_LINEAR_SIZES;
VESK_PAIR(vector_at_set, "std_vector_at_set")->VESK_BENCH_LINEAR_SIZES;
VESK_PAIR(darray_unshift, "DArray_unshift")->VESK_BENCH_QUADRATIC_SIZES;
VESK_PAIR(vector_insert_begin, "std_vector_insert_begin")
    ->VESK_BENCH_QUADRATIC_SIZES;

VESK_PAIR((list_push_shift_with<List_push, List_shift>), "List_push_shift")
    ->VESK_BENCH_LINEAR_SIZES;
VESK_PAIR((list_push_shift_with<limit_List_push, limit_List_shift>),
          "limit_List_push_shift")
    ->VESK_BENCH_LINEAR_SIZES;
VESK_PAIR(std_list_push_back_pop_front, "std_list_push_back_pop_front")
    ->VESK_BENCH_LINEAR_SIZES;
VESK_PAIR(list_unshift, "List_unshift")->VESK_BENCH_LINEAR_SIZES;
VESK_PAIR(std_list_push_front, "std_list_push_front")->VESK_BENCH_LINEAR_SIZES;
VESK_PAIR(list_walk_middle, "List_walk_middle")->VESK_BENCH_LINEAR_SIZES;
VESK_PAIR(std_list_walk_middle, "std_list_walk_middle")
    ->VESK_BENCH_LINEAR_SIZES;
VESK_PAIR(list_remove_middle, "List_remove_middle")->VESK_BENCH_LINEAR_SIZES;
VESK_PAIR(std_list_erase_middle, "std_list_erase_middle")
    ->VESK_BENCH_LINEAR_SIZES;
VESK_PAIR(list_copy, "List_copy")->VESK_BENCH_LINEAR_SIZES;
VESK_PAIR(std_list_copy, "std_list_copy")->VESK_BENCH_LINEAR_SIZES;
VESK_PAIR(list_reverse, "List_reverse")->VESK_BENCH_LINEAR_SIZES;
VESK_PAIR(std_list_reverse, "std_list_reverse")->VESK_BENCH_LINEAR_SIZES;
VESK_PAIR(list_split, "List_split")->VESK_BENCH_LINEAR_SIZES;
VESK_PAIR(std_list_splice_half, "std_list_splice_half")
    ->VESK_BENCH_LINEAR_SIZES;
