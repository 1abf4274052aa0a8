// SPDX-License-Identifier: MIT
/*
 * growth.cpp (vesk_growth) - what n pushes (or n pops) cost the allocator:
 * calls, block moves, bytes copied and page faults, with the time of the
 * same work, for DArray and std::vector<void *>.
 *
 *   vesk_growth CASE N MODE
 *
 * CASE is DArray_push, std_vector_push_back, DArray_pop or std_vector_pop_back;
 * MODE is default (glibc's settings, and the work done once untimed first:
 * the second fill of a long-running program, after the first block freed
 * raised glibc's mmap threshold), heap (glibc's thresholds fixed as in
 * vesk_bench --vesk_heap, the work done once untimed first, so the block
 * is in a heap that already grew) or mapped (the first fill of this fresh
 * process, glibc's settings: a large block lives in a mapping of its own
 * and a realloc grows it with mremap).  Prints one JSON object.
 *
 * The counts: libvesk's malloc and calloc calls pass through the wrappers
 * below, its reallocs through alloc_count.cpp's (the program links with
 * --wrap), the vector's allocations through the replaced operator new.
 */
#include <malloc.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <chrono>
#include <new>
#include <vector>

#include "alloc_count.h"
#include "bench_support.h"
#include "vesk/darray.h"

namespace {

/* Allocations during the timed part: libvesk's malloc and calloc through
 * the wrappers below, the vector's through the replaced operator new. */
long allocations;
/* The vector's growth: each new block after the first is a move that
 * copies all of the block before (the vector grows when full). */
long vector_moves;
long vector_bytes_copied;
bool counting = false;

} // namespace

extern "C" {
void *__real_malloc(size_t size);
void *__real_calloc(size_t count, size_t size);

void *__wrap_malloc(size_t size)
{
    allocations += counting;
    return __real_malloc(size);
}

void *__wrap_calloc(size_t count, size_t size)
{
    allocations += counting;
    return __real_calloc(count, size);
}
}

/* The vector grows by allocating anew and copying every element of the
 * block before (all of it: it grows when full) into the new one. */
size_t last_new_size;

void *operator new(size_t size)
{
    void *block = __real_malloc(size);
    if (block == NULL) {
        throw std::bad_alloc();
    }
    if (counting) {
        allocations++;
        if (last_new_size != 0) {
            vector_moves++;
            vector_bytes_copied += (long)last_new_size;
        }
        last_new_size = size;
    }
    return block;
}

void operator delete(void *block) noexcept
{
    free(block);
}

void operator delete(void *block, size_t) noexcept
{
    free(block);
}

namespace {

using Clock = std::chrono::steady_clock;

char value[] = "value";

/* The timed and counted part of a case: from start() to stop(). */
Clock::time_point started;
long faults_at_start;
long faults;
AllocCounts reallocs_at_start;
AllocCounts reallocs_at_stop;

void start()
{
    allocations = 0;
    vector_moves = 0;
    vector_bytes_copied = 0;
    last_new_size = 0;
    reallocs_at_start = alloc_counts;
    faults_at_start = page_faults();
    counting = true;
    started = Clock::now();
}

double stop()
{
    auto end = Clock::now();
    counting = false;
    faults = page_faults() - faults_at_start;
    reallocs_at_stop = alloc_counts;
    return std::chrono::duration<double, std::nano>(end - started).count();
}

/* Each case does the benchmark's work once; the part the benchmark times
 * is timed and counted here.  Returns the nanoseconds. */
double darray_push(int n)
{
    start();
    DArray *array = DArray_create(0, DARRAY_DEFAULT_EXPAND_RATE);
    for (int i = 0; i < n; i++) {
        DArray_push(array, value);
    }
    DArray_destroy(array);
    return stop();
}

double vector_push_back(int n)
{
    start();
    {
        std::vector<void *> vec;
        for (int i = 0; i < n; i++) {
            vec.push_back(value);
        }
        benchmark::DoNotOptimize(vec.data());
    }
    return stop();
}

double darray_pop(int n)
{
    DArray *array = DArray_create(0, DARRAY_DEFAULT_EXPAND_RATE);
    for (int i = 0; i < n; i++) {
        DArray_push(array, value);
    }
    start();
    for (int i = 0; i < n; i++) {
        benchmark::DoNotOptimize(DArray_pop(array));
    }
    double ns = stop();
    DArray_destroy(array);
    return ns;
}

double vector_pop_back(int n)
{
    std::vector<void *> vec;
    for (int i = 0; i < n; i++) {
        vec.push_back(value);
    }
    start();
    for (int i = 0; i < n; i++) {
        benchmark::DoNotOptimize(vec.back());
        vec.pop_back();
    }
    return stop();
}

const struct {
    const char *name;
    double (*run)(int n);
} kCases[] = {
    {"DArray_push", darray_push},
    {"std_vector_push_back", vector_push_back},
    {"DArray_pop", darray_pop},
    {"std_vector_pop_back", vector_pop_back},
};

int usage()
{
    printf(
        "usage: vesk_growth CASE N default|heap|mapped\n"
        "CASE: DArray_push, std_vector_push_back, DArray_pop, "
        "std_vector_pop_back\n"
        "Prints the time, allocator calls, block moves, bytes copied and page\n"
        "faults of the case's work at size N as one JSON object.\n");
    return 0;
}

int refuse()
{
    fprintf(stderr,
            "vesk_growth: expected CASE N default|heap|mapped (see --help)\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 2 && (!strcmp(argv[1], "-h") || !strcmp(argv[1], "--help"))) {
        return usage();
    }
    if (argc != 4) {
        return refuse();
    }
    double (*run)(int) = NULL;
    for (const auto &c : kCases) {
        if (!strcmp(argv[1], c.name)) {
            run = c.run;
        }
    }
    char *end = NULL;
    long n = strtol(argv[2], &end, 10);
    bool heap = strcmp(argv[3], "heap") == 0;
    bool again = heap || strcmp(argv[3], "default") == 0;
    if (run == NULL || *end != '\0' || n < 1 || n > 100000000 ||
        (!again && strcmp(argv[3], "mapped") != 0)) {
        return refuse();
    }
    if (heap && (mallopt(M_MMAP_THRESHOLD, vesk_bench::kMmapThreshold) != 1 ||
                 mallopt(M_TRIM_THRESHOLD, vesk_bench::kTrimThreshold) != 1)) {
        fprintf(stderr, "vesk_growth: mallopt refused the thresholds\n");
        return 1;
    }
    if (again) {
        run((int)n);
    }
    double ns = run((int)n);
    printf("{\"case\": \"%s\", \"n\": %ld, \"mode\": \"%s\", \"ns\": %.0f, "
           "\"allocations\": %ld, \"reallocs\": %ld, \"moves\": %ld, "
           "\"remaps\": %ld, \"bytes_copied\": %ld, \"page_faults\": %ld}\n",
           argv[1], n, argv[3], ns, allocations,
           reallocs_at_stop.reallocs - reallocs_at_start.reallocs,
           reallocs_at_stop.moves - reallocs_at_start.moves + vector_moves,
           reallocs_at_stop.remaps - reallocs_at_start.remaps,
           reallocs_at_stop.bytes_copied - reallocs_at_start.bytes_copied +
               vector_bytes_copied,
           faults);
    return 0;
}
