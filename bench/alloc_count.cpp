// SPDX-License-Identifier: MIT
/*
 * alloc_count.cpp - the counting realloc wrapper and the page-fault count
 * (see alloc_count.h).
 */
#include "alloc_count.h"

#include <malloc.h>
#include <stddef.h>
#include <sys/resource.h>

AllocCounts alloc_counts;

namespace {

/* glibc marks a chunk that has a mapping of its own in bit 1 of the size
 * word just before the block. */
bool in_own_mapping(void *block)
{
    return (static_cast<size_t *>(block)[-1] & 2) != 0;
}

} // namespace

extern "C" {
void *__real_realloc(void *block, size_t size);

void *__wrap_realloc(void *block, size_t size)
{
    if (block == nullptr) {
        return __real_realloc(block, size);
    }
    size_t old_size = malloc_usable_size(block);
    bool mapped = in_own_mapping(block);
    void *moved = __real_realloc(block, size);
    alloc_counts.reallocs++;
    if (moved != nullptr && moved != block) {
        alloc_counts.moves++;
        if (mapped && in_own_mapping(moved)) {
            alloc_counts.remaps++;
        } else {
            alloc_counts.bytes_copied +=
                static_cast<long>(old_size < size ? old_size : size);
        }
    }
    return moved;
}
}

long page_faults()
{
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}
