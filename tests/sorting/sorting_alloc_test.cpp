// SPDX-License-Identifier: MIT
// Allocations of the sorts: how many each makes, and what a failure leaves.
#include "vesk/list_sorting.h"

#include <gtest/gtest.h>

#include <climits>
#include <regex>
#include <string>
#include <vector>

#include "alloc_sweep.h"
#include "capture.h"
#include "sorting_support.h"
#include "sorting_texts.h"

using namespace sorting_test;
using Strings = std::vector<std::string>;
using vesk_test::allocations_of;
using vesk_test::RefusedRun;
using vesk_test::run_refusing;
using vesk_test::sweep_allocations;

namespace {

// A list that takes many natural-merge passes.
void fill(TestList &list)
{
    // One round holds 7 places where a value is greater than the next, and each join from z to m
    // adds one: 20 * 7 + 19 = 159 descents, so the 280 values start as 160 ascending runs.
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
    // Still 2 with 280 nodes, so the passes have to relink the nodes they are given rather than
    // create new ones.
    EXPECT_EQ(
        allocations_of([&] { List_merge_sort(list.get(), compare_strings); }),
        2);
    EXPECT_EQ(list->count, 280);
    EXPECT_EQ(list_link_fault(list.get()), "");
}

TEST(SortAllocations, MergeSortWithoutAWorkListLeavesTheListWhole)
{
    TestList list;
    fill(list);
    Strings before = strings(list.get());
    // k = 1 and k = 2 each refuse one work list; the run with k = 3 is refused nothing, sorts the
    // list and ends the sweep. The runs share one list, so a refused run has to leave it whole for
    // the next.
    long total = sweep_allocations(
        [&](long) { List_merge_sort(list.get(), compare_strings); },
        [&](const RefusedRun &run) {
            // The complete run has sorted the list, so it no longer equals before.
            if (!run.refused)
                return;
            EXPECT_EQ(run.out, std::string(list_sorting_texts::kNullArgument) +
                                   "\n" + list_sorting_texts::kNullArgument +
                                   "\n");
            // regex_match has to cover all of standard error, so a second report would fail here.
            EXPECT_TRUE(std::regex_match(
                run.err, std::regex(vesk_test::error_report_pattern(
                             "src/vesk/list.cpp", "Cannot allocate memory",
                             list_sorting_texts::kNullWorkList))))
                << run.err;
            EXPECT_EQ(strings(list.get()), before)
                << "allocation " << run.k << " failed";
        });
    EXPECT_EQ(total, 2);
}

TEST(SortAllocations, MergeSort2AllocatesOneArrayAndSurvivesItsLoss)
{
    TestList list{"dd", "a", "ccc", "b"};
    Strings before = strings(list.get());

    List *sorted = nullptr;
    RefusedRun run = run_refusing(
        1, [&] { sorted = List_merge_sort2(list.get(), compare_strings); });
    ASSERT_TRUE(run.refused);
    // The list comes back even on failure, so the caller cannot tell from the return value that
    // nothing was sorted.
    EXPECT_EQ(sorted, list.get());
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(std::regex_match(
        run.err, std::regex(vesk_test::error_report_pattern(
                     "src/vesk/list_sorting.cpp", "Cannot allocate memory",
                     list_sorting_texts::kOutOfMemory))))
        << run.err;
    EXPECT_EQ(run.errno_after, 0);
    EXPECT_EQ(strings(list.get()), before);

    EXPECT_EQ(
        allocations_of([&] { List_merge_sort2(list.get(), compare_strings); }),
        1);
    EXPECT_EQ(strings(list.get()), (Strings{"a", "b", "ccc", "dd"}));
}

TEST(SortAllocations, SplitMergeAndBubbleSortAllocateNothing)
{
    TestList list, list1, list2;
    fill(list);
    // Split empties list into the work lists and Merge brings the nodes back, so the bubble sort
    // gets all 280 again.
    EXPECT_EQ(allocations_of([&] {
                  Split(list.get(), list1.get(), list2.get(), compare_strings);
                  Merge(list.get(), list1.get(), list2.get(), compare_strings);
                  List_bubble_sort(list.get(), compare_strings);
              }),
              0);
    EXPECT_EQ(list->count, 280);
}

TEST(SortAllocations, FailedSortedInsertionLeavesTheList)
{
    for (const char *value : {"a", "c", "e"}) { // front, middle, end
        TestList list{"b", "d"};
        char *v = list.make(value);
        // v is made before the run, so allocation 1 falls inside the insertion and not in the
        // test's own buffer, which the TestList frees whether or not a node holds it.
        RefusedRun run = run_refusing(
            1, [&] { List_insert_sorted(list.get(), v, 2, compare_strings); });
        EXPECT_EQ(strings(list.get()), (Strings{"b", "d"})) << value;
        EXPECT_FALSE(run.out.empty() && run.err.empty())
            << value << ": the failure went unreported";
    }
}

} // namespace
