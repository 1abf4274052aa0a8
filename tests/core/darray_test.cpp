// SPDX-License-Identifier: MIT
// The dynamic array: growth, shrinking, the operations at both ends, the
// slot operations, and every report with errno after it.
#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "capture.h"
#include "containers.h"
#include "core_texts.h"
#include "report_match.h"
#include "vesk/darray.h"

using vesk_test::capture_output;
using vesk_test::error_report;
using vesk_test::Owned;
using vesk_test::tag;

namespace {

const char *const kBody = "src/vesk/darray.cpp";
const char *const kHeader = "src/vesk/darray.h";

// errno set before an operation that should clear it (or leave it).
const int kStale = EDOM;

Owned<DArray> make_array(size_t element_size, size_t initial_max)
{
    Owned<DArray> array(DArray_create(element_size, initial_max));
    if (!array)
        ADD_FAILURE() << "DArray_create failed";
    return array;
}

// Slots end .. max-1 are null.
bool tail_is_null(const DArray *array)
{
    for (int i = array->end; i < array->max; i++) {
        if (array->contents[i] != nullptr)
            return false;
    }
    return true;
}

} // namespace

TEST(CoreDArray, CreateSetsEveryField)
{
    Owned<DArray> array = make_array(4, 100);
    ASSERT_TRUE(array);
    EXPECT_EQ(array->end, 0);
    EXPECT_EQ(array->max, 100);
    EXPECT_EQ(array->element_size, 4u);
    EXPECT_EQ(array->expand_rate, 300u);
    ASSERT_NE(array->contents, nullptr);
    EXPECT_TRUE(tail_is_null(array.get()));
}

// initial_max is taken as a signed 32-bit value.
TEST(CoreDArray, CreateRefusesAnInitialMaxNotAboveZero)
{
    for (size_t initial_max : {size_t{0}, static_cast<size_t>(-1),
                               size_t{2147483648u}, size_t{4294967296u}}) {
        SCOPED_TRACE(initial_max);
        DArray *array = reinterpret_cast<DArray *>(1);
        int errno_after = -1;
        auto [out, err] = capture_output([&] {
            errno = kStale;
            array = DArray_create(4, initial_max);
            errno_after = errno;
        });
        EXPECT_EQ(array, nullptr);
        EXPECT_REPORTS(err, {error_report(kBody, std::strerror(kStale),
                                          darray_texts::kInitialMax)});
        EXPECT_EQ(errno_after, 0);
        EXPECT_EQ(out, "");
    }
}

// Pushes grow the array by 300 slots exactly when end reaches max, so one
// slot always stays free.
TEST(CoreDArray, PushGrowsWhenEndReachesMax)
{
    struct Case {
        size_t initial_max;
        int pushes;
        int max_after;
    };
    for (Case c : {Case{100, 99, 100}, Case{100, 100, 400}, Case{1, 1, 301},
                   Case{100, 399, 400}, Case{100, 400, 700}}) {
        SCOPED_TRACE(testing::Message() << c.initial_max << " " << c.pushes);
        Owned<DArray> array = make_array(0, c.initial_max);
        ASSERT_TRUE(array);
        for (int i = 0; i < c.pushes; i++) {
            ASSERT_EQ(DArray_push(array.get(), tag(i)), 0);
            ASSERT_LT(array->end, array->max);
        }
        EXPECT_EQ(array->end, c.pushes);
        EXPECT_EQ(array->max, c.max_after);
        for (int i = 0; i < c.pushes; i++)
            ASSERT_EQ(array->contents[i], tag(i)) << i;
        EXPECT_TRUE(tail_is_null(array.get()));
    }
}

TEST(CoreDArray, ExpandAndContract)
{
    Owned<DArray> array = make_array(4, 100);
    ASSERT_TRUE(array);
    DArray_set(array.get(), 1, tag(1));
    ASSERT_EQ(array->end, 2);
    EXPECT_EQ(DArray_expand(array.get()), 0);
    EXPECT_EQ(array->max, 400);
    EXPECT_TRUE(tail_is_null(array.get()));
    EXPECT_EQ(DArray_contract(array.get()), 0);
    EXPECT_EQ(array->max, 301);
    EXPECT_EQ(DArray_contract(array.get()), 0);
    EXPECT_EQ(array->max, 301);
    EXPECT_EQ(array->contents[1], tag(1));

    // A small array grows to the floor; a large one shrinks to end + 1.
    Owned<DArray> small = make_array(0, 100);
    ASSERT_TRUE(small);
    EXPECT_EQ(DArray_contract(small.get()), 0);
    EXPECT_EQ(small->max, 301);
    EXPECT_TRUE(tail_is_null(small.get()));

    Owned<DArray> large = make_array(0, 1000);
    ASSERT_TRUE(large);
    for (int i = 0; i < 500; i++)
        DArray_push(large.get(), tag(i));
    EXPECT_EQ(DArray_contract(large.get()), 0);
    EXPECT_EQ(large->max, 501);
    EXPECT_EQ(large->contents[499], tag(499));
}

TEST(CoreDArray, ThousandUnshiftsGrowAt301And601And901)
{
    Owned<DArray> array = make_array(0, 301);
    ASSERT_TRUE(array);
    DArray_push(array.get(), tag(-2));
    DArray_push(array.get(), tag(-1));
    std::vector<int> grown_at;
    for (int i = 0; i < 1000; i++) {
        int before = array->max;
        ASSERT_EQ(DArray_unshift(array.get(), tag(i)), 0);
        if (array->max != before)
            grown_at.push_back(array->end);
        ASSERT_LT(array->end, array->max);
    }
    EXPECT_EQ(grown_at, (std::vector<int>{301, 601, 901}));
    EXPECT_EQ(array->end, 1002);
    EXPECT_EQ(array->max, 1201);
    for (int k = 0; k < 1000; k++)
        ASSERT_EQ(array->contents[k], tag(999 - k)) << k;
    EXPECT_EQ(array->contents[1000], tag(-2));
    EXPECT_EQ(array->contents[1001], tag(-1));
    EXPECT_TRUE(tail_is_null(array.get()));
}

TEST(CoreDArray, UnshiftIntoEmptyAndFullArrays)
{
    Owned<DArray> array = make_array(0, 2);
    ASSERT_TRUE(array);
    EXPECT_EQ(DArray_unshift(array.get(), tag(0)), 0);
    EXPECT_EQ(array->end, 1);
    EXPECT_EQ(array->contents[0], tag(0));
    // Filling the last slot by hand leaves the array full: the next unshift
    // grows it before moving anything.
    DArray_set(array.get(), 1, tag(1));
    ASSERT_EQ(array->end, array->max);
    EXPECT_EQ(DArray_unshift(array.get(), tag(2)), 0);
    EXPECT_EQ(array->max, 302);
    EXPECT_EQ(array->end, 3);
    EXPECT_EQ(array->contents[0], tag(2));
    EXPECT_EQ(array->contents[1], tag(0));
    EXPECT_EQ(array->contents[2], tag(1));
}

// Pops return the values in reverse and contract the array except where
// end stays at or below 300 or on a multiple of 300.
TEST(CoreDArray, PushThenPopThousandContractsTo302)
{
    Owned<DArray> array = make_array(0, 1201);
    ASSERT_TRUE(array);
    for (int i = 0; i < 1000; i++)
        DArray_push(array.get(), tag(i));
    ASSERT_EQ(array->max, 1201);

    struct Point {
        int end;
        int max;
    };
    const std::vector<Point> expected = {
        {999, 1000}, {901, 902}, {900, 902}, {899, 900}, {601, 602}, {600, 602},
        {599, 600},  {301, 302}, {300, 302}, {299, 302}, {0, 302}};
    size_t next = 0;
    for (int i = 999; i >= 0; i--) {
        ASSERT_EQ(DArray_pop(array.get()), tag(i));
        ASSERT_EQ(array->end, i);
        if (next < expected.size() && expected[next].end == i) {
            EXPECT_EQ(array->max, expected[next].max) << "end " << i;
            next++;
        }
        ASSERT_TRUE(tail_is_null(array.get())) << i;
    }
    EXPECT_EQ(next, expected.size());
    EXPECT_EQ(array->max, 302);
}

TEST(CoreDArray, PopOfANullSlotGivesNullWithoutReport)
{
    Owned<DArray> array = make_array(0, 10);
    ASSERT_TRUE(array);
    DArray_set(array.get(), 2, tag(2));
    void *first = tag(0), *second = tag(0);
    auto [out, err] = capture_output([&] {
        DArray_pop(array.get());
        first = DArray_pop(array.get());
        second = DArray_pop(array.get());
    });
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(array->end, 0);
    EXPECT_EQ(err, "");
}

// Every report of the array with errno cleared after it; the array is left
// as it was.
TEST(CoreDArray, MisuseReportsAndLeavesTheArrayAlone)
{
    struct Case {
        const char *name;
        const char *file;
        const char *message;
        std::function<bool(DArray *)>
            op; // true when the result is the failure result
    };
    const std::vector<Case> cases = {
        {"pop of empty", kBody, darray_texts::kPopOfEmpty,
         [](DArray *a) {
             return DArray_pop(a) == nullptr;
         }},
        {"set at max", kHeader, darray_texts::kSetPastMax,
         [](DArray *a) {
             DArray_set(a, a->max, tag(7));
             return true;
         }},
        {"set below 0", kHeader, darray_texts::kSetPastMax,
         [](DArray *a) {
             DArray_set(a, -1, tag(7));
             return true;
         }},
        {"get at max", kHeader, darray_texts::kGetPastMax,
         [](DArray *a) {
             return DArray_get(a, a->max) == nullptr;
         }},
        {"get below 0", kHeader, darray_texts::kGetPastMax,
         [](DArray *a) {
             return DArray_get(a, INT_MIN) == nullptr;
         }},
        {"new of 0 size", kHeader, darray_texts::kNewOfZeroSize,
         [](DArray *a) {
             // A refused DArray_new allocates nothing.
             // cppcheck-suppress leakReturnValNotUsed
             return DArray_new(a) == nullptr;
         }},
        {"resize to 0", kHeader, darray_texts::kNewsize,
         [](DArray *a) {
             return DArray_resize(a, 0) == -1;
         }},
        {"resize past 32 bits", kHeader, darray_texts::kNewsize,
         [](DArray *a) {
             return DArray_resize(a, size_t{2147483648u}) == -1;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Owned<DArray> array = make_array(0, 10);
        ASSERT_TRUE(array);
        void **contents = array->contents;
        bool failed = false;
        int errno_after = -1;
        auto [out, err] = capture_output([&] {
            errno = kStale;
            failed = c.op(array.get());
            errno_after = errno;
        });
        EXPECT_TRUE(failed);
        EXPECT_REPORTS(
            err, {error_report(c.file, std::strerror(kStale), c.message)});
        EXPECT_EQ(errno_after, 0);
        EXPECT_EQ(out, "");
        EXPECT_EQ(array->end, 0);
        EXPECT_EQ(array->max, 10);
        EXPECT_EQ(array->contents, contents);
        EXPECT_TRUE(tail_is_null(array.get()));
    }
}

// A growth step past 2147483647 slots fails in the resize step; the expand
// step reports the size it tried, with errno already cleared.
TEST(CoreDArray, ExpandPast32BitsReportsTwiceAndLeavesTheArrayAlone)
{
    Owned<DArray> array = make_array(0, 10);
    ASSERT_TRUE(array);
    const int real_max = array->max;
    // Only max is consulted before the size check fails; no slot is touched.
    array->max = INT_MAX - 100;
    int expand = 0, push = 0, unshift = 0;
    auto [out, err] = capture_output([&] {
        errno = kStale;
        expand = DArray_expand(array.get());
        array->end = array->max; // full: push and unshift must grow first
        push = DArray_push(array.get(), tag(1));
        unshift = DArray_unshift(array.get(), tag(1));
    });
    const int max_seen = array->max;
    const int end_seen = array->end;
    array->end = 0;
    array->max = real_max;
    EXPECT_EQ(expand, -1);
    EXPECT_EQ(push, -1);
    EXPECT_EQ(unshift, -1);
    EXPECT_EQ(max_seen, INT_MAX - 100);
    EXPECT_EQ(end_seen, INT_MAX - 100);
    const auto size_report =
        error_report(kHeader, std::strerror(kStale), darray_texts::kNewsize);
    const auto none_size =
        error_report(kHeader, "None", darray_texts::kNewsize);
    const auto expand_report = error_report(
        kBody, "None",
        vesk_test::filled(darray_texts::kExpandFailed, {"-2147483449"}));
    EXPECT_REPORTS(err, {size_report, expand_report, none_size, expand_report,
                         none_size, expand_report});
    EXPECT_EQ(errno, 0);
    EXPECT_TRUE(tail_is_null(array.get()));
}

TEST(CoreDArray, SetAndGetAtTheEdges)
{
    Owned<DArray> array = make_array(0, 10);
    ASSERT_TRUE(array);
    DArray_set(array.get(), 0, tag(0));
    DArray_set(array.get(), 1, tag(1));
    ASSERT_EQ(array->end, 2);

    // Beyond end: end follows, the slots between stay null.
    DArray_set(array.get(), 5, tag(5));
    EXPECT_EQ(array->end, 6);
    for (int i = 2; i <= 4; i++)
        EXPECT_EQ(DArray_get(array.get(), i), nullptr) << i;
    EXPECT_EQ(DArray_get(array.get(), 5), tag(5));
    // Below end: the slot is overwritten, end stays.
    DArray_set(array.get(), 0, tag(9));
    EXPECT_EQ(array->end, 6);
    EXPECT_EQ(DArray_get(array.get(), 0), tag(9));
    // get does not consult end.
    EXPECT_EQ(DArray_get(array.get(), 9), nullptr);

    // The last slot works and fills the array; the next push grows first.
    DArray_set(array.get(), 9, tag(10));
    EXPECT_EQ(array->end, 10);
    EXPECT_EQ(DArray_get(array.get(), 9), tag(10));
    EXPECT_EQ(DArray_push(array.get(), tag(11)), 0);
    EXPECT_EQ(array->max, 310);
    EXPECT_EQ(array->end, 11);
    EXPECT_EQ(array->contents[10], tag(11));
    EXPECT_TRUE(tail_is_null(array.get()));
}

TEST(CoreDArray, RemoveTakesThePointerAndKeepsEnd)
{
    Owned<DArray> array = make_array(0, 10);
    ASSERT_TRUE(array);
    DArray_push(array.get(), tag(0));
    DArray_push(array.get(), tag(1));
    auto [out, err] = capture_output(
        [&] { EXPECT_EQ(DArray_remove(array.get(), 0), tag(0)); });
    EXPECT_EQ(err, "");
    EXPECT_EQ(array->end, 2);
    EXPECT_EQ(DArray_get(array.get(), 0), nullptr);
    EXPECT_EQ(DArray_get(array.get(), 1), tag(1));
    EXPECT_EQ(DArray_remove(array.get(), 0), nullptr);
}

// Called through a volatile pointer, so the compiler cannot drop the
// allocation of a block that is only written and freed.
static void *(*volatile allocate_block)(size_t) = malloc;

// Each element comes from a block just freed with every byte set: the
// allocator hands such a block back at once, so only a zero-filling
// allocation gives zeros.
TEST(CoreDArray, NewMakesAZeroedElementThatIsNotStored)
{
    for (size_t size : {size_t{4}, size_t{24}, size_t{100}, size_t{4096}}) {
        SCOPED_TRACE("element_size " + std::to_string(size));
        Owned<DArray> array = make_array(size, 10);
        ASSERT_TRUE(array);
        void *dirty = allocate_block(size);
        ASSERT_NE(dirty, nullptr);
        std::memset(dirty, 0xa5, size);
        free(dirty);

        void *el = DArray_new(array.get());
        ASSERT_NE(el, nullptr);
        const std::vector<unsigned char> zeros(size, 0);
        EXPECT_EQ(std::memcmp(el, zeros.data(), size), 0);
        EXPECT_EQ(array->end, 0);
        EXPECT_TRUE(tail_is_null(array.get()));
        free(el);
    }
}

TEST(CoreDArray, ResizeNullsAddedSlotsAndKeepsTheLowerOnes)
{
    Owned<DArray> array = make_array(0, 10);
    ASSERT_TRUE(array);
    for (int i = 0; i < 9; i++)
        DArray_push(array.get(), tag(i));
    // Shrinking drops the upper slots without looking at them ...
    ASSERT_EQ(DArray_resize(array.get(), 5), 0);
    EXPECT_EQ(array->max, 5);
    array->end = 4;
    // ... and growing again brings back null slots, not the old pointers.
    ASSERT_EQ(DArray_resize(array.get(), 20), 0);
    EXPECT_EQ(array->max, 20);
    EXPECT_EQ(array->end, 4);
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(array->contents[i], tag(i)) << i;
    for (int i = 5; i < 20; i++)
        EXPECT_EQ(array->contents[i], nullptr) << i;
}

// Clearing frees every element once and nulls its slot, even when called
// twice; an array of element size 0 owns nothing and keeps its pointers.
TEST(CoreDArray, ClearReleasesOwnedElementsOnce)
{
    Owned<DArray> owning = make_array(sizeof(int), 10);
    ASSERT_TRUE(owning);
    for (int i = 0; i < 3; i++) {
        int *el = static_cast<int *>(DArray_new(owning.get()));
        // The analyzer does not see that a failed ASSERT_NE means el is null.
        ASSERT_NE(el, nullptr); // NOLINT(clang-analyzer-unix.Malloc)
        *el = i;
        DArray_push(owning.get(), el);
    }
    DArray_set(owning.get(), 7, DArray_new(owning.get()));
    DArray_clear(owning.get());
    EXPECT_EQ(owning->end, 0);
    EXPECT_EQ(owning->max, 10);
    for (int i = 0; i < 10; i++)
        EXPECT_EQ(owning->contents[i], nullptr) << i;
    DArray_clear(owning.get()); // nothing left to free
    EXPECT_EQ(owning->end, 0);

    int values[3] = {1, 2, 3};
    Owned<DArray> borrowing = make_array(0, 10);
    ASSERT_TRUE(borrowing);
    for (int &v : values)
        DArray_push(borrowing.get(), &v);
    DArray_clear(borrowing.get());
    EXPECT_EQ(borrowing->end, 0);
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(borrowing->contents[i], &values[i]) << i;
}

TEST(CoreDArray, ClearDestroyAndDestroyOfNull)
{
    DArray *array = DArray_create(sizeof(int), 4);
    ASSERT_NE(array, nullptr);
    DArray_push(array, DArray_new(array));
    DArray_push(array, DArray_new(array));
    auto [out, err] = capture_output([&] {
        DArray_clear_destroy(array);
        DArray_destroy(nullptr);
    });
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "");
}
