// SPDX-License-Identifier: MIT
// The heapsort and mergesort adapters when their routine cannot get working
// memory.  This program defines malloc itself: libbsd's routines call the
// program's malloc, which refuses the next request when armed and otherwise
// hands it to the C library's allocator.  (An address-space limit serves
// only a request too large for the heap the process already holds, which
// heapsort's few bytes never are.)
#include "vesk/darray_sorting.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>

#if !defined(__SANITIZE_ADDRESS__)
// The C library's allocator under its own name, and malloc itself: the
// names are the C library's, so reserved ones.
// NOLINTBEGIN(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
extern "C" void *__libc_malloc(size_t size);

namespace {
// Armed: the next malloc returns null with ENOMEM, then it disarms itself.
bool refuse_next_malloc = false;
} // namespace

extern "C" void *malloc(size_t size) noexcept
{
    if (refuse_next_malloc) {
        refuse_next_malloc = false;
        errno = ENOMEM;
        return nullptr;
    }
    return __libc_malloc(size);
}
// NOLINTEND(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
#endif

namespace {

int cmp_ints(const void *a, const void *b)
{
    const int x = **static_cast<int *const *>(a);
    const int y = **static_cast<int *const *>(b);
    return (x > y) - (x < y);
}

struct Adapter {
    const char *name;
    int (*sort)(DArray *, DArray_compare);
};

TEST(SortAdapterFailure, HeapsortAndMergesortPassOnAFailedAllocation)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer's allocator cannot be replaced by the "
                    "program's own malloc";
#else
    for (const Adapter &adapter : {Adapter{"heapsort", DArray_heapsort},
                                   Adapter{"mergesort", DArray_mergesort}}) {
        SCOPED_TRACE(adapter.name);
        int values[] = {3, 1, 2};
        DArray *array = DArray_create(0, 10);
        ASSERT_NE(array, nullptr);
        for (int &value : values)
            ASSERT_EQ(DArray_push(array, &value), 0);

        errno = 0;
        refuse_next_malloc = true;
        const int rc = adapter.sort(array, cmp_ints);
        const int error = errno;
        const bool asked = !refuse_next_malloc;
        refuse_next_malloc = false;
        EXPECT_TRUE(asked) << "the routine asked for no memory";
        EXPECT_EQ(rc, -1);
        EXPECT_EQ(error, ENOMEM);
        // Nothing was sorted.
        EXPECT_EQ(array->contents[0], &values[0]);
        EXPECT_EQ(array->contents[1], &values[1]);
        EXPECT_EQ(array->contents[2], &values[2]);

        // With memory to be had, the same call sorts.
        EXPECT_EQ(adapter.sort(array, cmp_ints), 0);
        EXPECT_EQ(array->contents[0], &values[1]);
        EXPECT_EQ(array->contents[1], &values[2]);
        EXPECT_EQ(array->contents[2], &values[0]);
        DArray_destroy(array);
    }
#endif
}

} // namespace
