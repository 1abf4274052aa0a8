// SPDX-License-Identifier: MIT
// fail_alloc.cpp - the counting wrappers behind fail_alloc.h.
#include "fail_alloc.h"

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" {
void *__real_malloc(size_t size);
void *__real_calloc(size_t n, size_t size);
void *__real_realloc(void *p, size_t size);
// Weak: it is resolved only in binaries that also wrap free.
void __real_free(void *p) __attribute__((weak));
void *__wrap_malloc(size_t size);
void *__wrap_calloc(size_t n, size_t size);
void *__wrap_realloc(void *p, size_t size);
void __wrap_free(void *p);
}

namespace {

long fail_at = 0; // 0: disarmed
bool fail_sticky = false;
long seen = 0;
long refused = 0;
long live = 0; // blocks from the counted allocators not yet freed
// Further single failures after fail_at, ascending (VESK_FAIL_ALLOC=k1,k2,...).
long also_fail[8];
int also_fail_count = 0;

// True when this allocation is to fail.
bool refuse()
{
    if (fail_at == 0)
        return false;
    ++seen;
    bool listed = false;
    for (int i = 0; i < also_fail_count; ++i)
        listed = listed || seen == also_fail[i];
    if (seen == fail_at || listed || (fail_sticky && seen > fail_at)) {
        ++refused;
        errno = ENOMEM;
        return true;
    }
    return false;
}

// Arms from VESK_FAIL_ALLOC before main runs.
__attribute__((constructor)) void arm_from_environment()
{
    const char *setting = std::getenv("VESK_FAIL_ALLOC");
    if (setting == nullptr || *setting == '\0')
        return;
    char *end = nullptr;
    long k = std::strtol(setting, &end, 10);
    if (k <= 0)
        return;
    fail_alloc_arm(k, end != nullptr && *end == '+');
    // "k1,k2,...": each listed allocation fails once.
    while (end != nullptr && *end == ',' && also_fail_count < 8) {
        long next = std::strtol(end + 1, &end, 10);
        if (next > 0)
            also_fail[also_fail_count++] = next;
    }
}

// When VESK_FAIL_ALLOC_REPORT names a file, writes "<seen> <refused>
// <live>" there as the process exits (through exit or a return from main):
// the allocations the armed shim counted, how many it refused, and the
// blocks still not freed.  A run that refused none reached no k-th
// allocation, which ends a sweep; a live count above 0 is a leak (in a
// binary that also wraps free).
__attribute__((destructor)) void write_allocation_report()
{
    const char *path = std::getenv("VESK_FAIL_ALLOC_REPORT");
    if (path == nullptr || *path == '\0')
        return;
    std::FILE *report = std::fopen(path, "w");
    if (report == nullptr)
        return; // the sweep sees the missing report and fails
    std::fprintf(report, "%ld %ld %ld\n", seen, refused, live);
    std::fclose(report);
}

} // namespace

extern "C" {

void fail_alloc_arm(long k, int sticky)
{
    fail_at = k;
    fail_sticky = sticky != 0;
    also_fail_count = 0;
    seen = 0;
    refused = 0;
}

void fail_alloc_disarm(void)
{
    fail_at = 0;
    fail_sticky = false;
    also_fail_count = 0;
}

long fail_alloc_seen(void)
{
    return seen;
}

long fail_alloc_refused(void)
{
    return refused;
}

long fail_alloc_live(void)
{
    return live;
}

void *__wrap_malloc(size_t size)
{
    if (refuse())
        return nullptr;
    void *block = __real_malloc(size);
    if (block != nullptr)
        ++live;
    return block;
}

void *__wrap_calloc(size_t n, size_t size)
{
    if (refuse())
        return nullptr;
    void *block = __real_calloc(n, size);
    if (block != nullptr)
        ++live;
    return block;
}

void *__wrap_realloc(void *p, size_t size)
{
    if (refuse())
        return nullptr;
    void *block = __real_realloc(p, size);
    if (p == nullptr && block != nullptr) {
        ++live; // acted as malloc
    } else if (p != nullptr && size == 0 && block == nullptr) {
        --live; // acted as free
    }
    return block;
}

void __wrap_free(void *p)
{
    if (p != nullptr)
        --live;
    __real_free(p);
}
}
