// SPDX-License-Identifier: MIT
// Allocations of the sorts: how many each makes, and what a failure leaves.
#include "vesk/list_sorting.h"

#include <gtest/gtest.h>

#include <climits>
#include <regex>
#include <string>
#include <vector>

#include "capture.h"
#include "fail_alloc.h"
#include "sorting_support.h"

using namespace sorting_test;
using Strings = std::vector<std::string>;

namespace {

// Allocations made by op, counted by arming a failure that never comes.
template <typename Op> long allocations(Op op)
{
    fail_alloc_arm(LONG_MAX, 0);
    op();
    long seen = fail_alloc_seen();
    fail_alloc_disarm();
    return seen;
}

// A list that takes many natural-merge passes.
void fill(TestList &list)
{
    const char *values[] = {"m", "e", "r", "g", "e", "s", "o",
                            "r", "t", "i", "n", "g", "a", "z"};
    for (int round = 0; round < 20; ++round)
        for (const char *v : values)
            list.push(v);
}

TEST(SortAllocations, MergeSortAllocatesOnlyItsTwoWorkLists)
{
    TestList list;
    fill(list);
    EXPECT_EQ(allocations([&] { List_merge_sort(list.get(), cmp_strings); }),
              2);
    EXPECT_EQ(list->count, 280);
    EXPECT_EQ(link_fault(list.get()), "");
}

TEST(SortAllocations, MergeSortWithoutAWorkListLeavesTheListWhole)
{
    TestList list;
    fill(list);
    Strings before = strings(list.get());
    long total = vesk_test::sweep_allocations(
        [&] {
            auto [out, err] = vesk_test::capture_output(
                [&] { List_merge_sort(list.get(), cmp_strings); });
            if (fail_alloc_refused() == 0)
                return;
            EXPECT_EQ(out, "error! list or list1 or list2 is NULL\nerror! list "
                           "or list1 or list2 is NULL\n");
            EXPECT_TRUE(std::regex_match(
                err, std::regex(vesk_test::error_report_pattern(
                         "src/vesk/list.cpp", "Cannot allocate memory",
                         "list is NULL!"))))
                << err;
        },
        [&](long k, bool refused) {
            if (refused) {
                EXPECT_EQ(strings(list.get()), before)
                    << "allocation " << k << " failed";
            }
        });
    EXPECT_EQ(total, 2);
}

TEST(SortAllocations, MergeSort2AllocatesOneArrayAndSurvivesItsLoss)
{
    TestList list{"dd", "a", "ccc", "b"};
    Strings before = strings(list.get());

    fail_alloc_arm(1, 0);
    auto [out, err] = vesk_test::capture_output([&] {
        EXPECT_EQ(List_merge_sort2(list.get(), cmp_strings), list.get());
    });
    long refused = fail_alloc_refused();
    fail_alloc_disarm();
    ASSERT_EQ(refused, 1);
    EXPECT_EQ(out, "");
    EXPECT_TRUE(
        std::regex_match(err, std::regex(vesk_test::error_report_pattern(
                                  "src/vesk/list_sorting.cpp",
                                  "Cannot allocate memory", "Out of memory."))))
        << err;
    EXPECT_EQ(errno, 0);
    EXPECT_EQ(strings(list.get()), before);

    EXPECT_EQ(allocations([&] { List_merge_sort2(list.get(), cmp_strings); }),
              1);
    EXPECT_EQ(strings(list.get()), (Strings{"a", "b", "ccc", "dd"}));
}

TEST(SortAllocations, SplitMergeAndBubbleSortAllocateNothing)
{
    TestList list, list1, list2;
    fill(list);
    EXPECT_EQ(allocations([&] {
                  Split(list.get(), list1.get(), list2.get(), cmp_strings);
                  Merge(list.get(), list1.get(), list2.get(), cmp_strings);
                  List_bubble_sort(list.get(), cmp_strings);
              }),
              0);
    EXPECT_EQ(list->count, 280);
}

TEST(SortAllocations, FailedSortedInsertionLeavesTheList)
{
    for (const char *value : {"a", "c", "e"}) { // front, middle, end
        TestList list{"b", "d"};
        char *v = list.make(value);
        fail_alloc_arm(1, 0);
        auto [out, err] = vesk_test::capture_output(
            [&] { List_insert_sorted(list.get(), v, 2, cmp_strings); });
        fail_alloc_disarm();
        EXPECT_EQ(strings(list.get()), (Strings{"b", "d"})) << value;
        EXPECT_FALSE(out.empty() && err.empty())
            << value << ": the failure went unreported";
    }
}

} // namespace
