// SPDX-License-Identifier: MIT
// Allocation failure swept through whole workloads of the array and the
// list: every allocation such a workload makes is refused in turn, wherever
// it falls (creating, growing, shrinking, making elements, pushing,
// inserting, copying, splitting, merging, sorting).  The single-call cases,
// one allocation each, are in tests/core and tests/sorting; here the
// failures land in the middle of real use, with containers of every size
// the growth rule passes through.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "containers.h"
#include "sweep.h"
#include "vesk/darray.h"
#include "vesk/list.h"
#include "vesk/list_sorting.h"

using reliability::Expected;
using reliability::Failure;
using reliability::out_of_memory;
using vesk_test::compare_strings;
using vesk_test::error_report_pattern;
using vesk_test::list_values;

namespace {

const std::string kArrayBody = "src/vesk/darray\\.cpp";
const std::string kArrayHeader = "src/vesk/darray\\.h";
const std::string kListBody = "src/vesk/list\\.cpp";
const std::string kSortBody = "src/vesk/list_sorting\\.cpp";

bool same(const DArray *a, const std::vector<void *> &model)
{
    return a->end == static_cast<int>(model.size()) &&
           std::equal(model.begin(), model.end(), a->contents);
}

std::string growth_failure(int new_size)
{
    return out_of_memory(kArrayHeader) +
           error_report_pattern(kArrayBody, "None",
                                "Failed to expand array to new size: " +
                                    std::to_string(new_size));
}

// An owning array from creation to destruction: 700 elements made with
// DArray_new and pushed (through two growth steps), 40 more unshifted, then
// popped back below the shrink floor, an explicit resize and a contract.
void array_workload(Failure &f)
{
    std::vector<void *> model;
    DArray *a = DArray_create(sizeof(long), 4);
    if (a == nullptr) {
        f.at({"DArray_create", "", out_of_memory(kArrayBody)});
        return;
    }
    for (int i = 0; i < 740 && !f.failed; ++i) {
        void *el = DArray_new(a);
        if (el == nullptr) {
            // No report: the caller decides what a missing element means.
            f.at({"DArray_new", "", "", false});
            EXPECT_TRUE(same(a, model));
            break;
        }
        *static_cast<long *>(el) = i;
        const bool room = a->end < a->max;
        const int max = a->max;
        int rc = i < 700 ? DArray_push(a, el) : DArray_unshift(a, el);
        if (rc != 0) {
            f.at({i < 700 ? "DArray_push" : "DArray_unshift", "",
                  growth_failure(max + 300)});
            EXPECT_EQ(rc, -1);
            EXPECT_EQ(a->max, max);
            // Stored only when there was room on entry; the array is then
            // full, as the growth after the store could not be made.
            if (room) {
                if (i < 700)
                    model.push_back(el);
                else
                    model.insert(model.begin(), el);
                EXPECT_EQ(a->end, a->max);
            } else {
                free(el);
            }
            EXPECT_TRUE(same(a, model));
            break;
        }
        if (i < 700)
            model.push_back(el);
        else
            model.insert(model.begin(), el);
    }
    // Pops shrink the block; a shrink that fails only leaves more room.
    while (!f.failed && model.size() > 250) {
        const int max = a->max;
        long before = fail_alloc_refused();
        void *el = DArray_pop(a);
        EXPECT_EQ(el, model.back());
        model.pop_back();
        free(el);
        if (fail_alloc_refused() != before) {
            f.at({"DArray_pop (its shrink)", "", out_of_memory(kArrayHeader)});
            EXPECT_EQ(a->max, max);
            EXPECT_TRUE(same(a, model));
        }
    }
    if (!f.failed) {
        const int max = a->max;
        if (DArray_resize(a, 1000) != 0) {
            f.at({"DArray_resize", "", out_of_memory(kArrayHeader)});
            EXPECT_EQ(a->max, max);
            EXPECT_TRUE(same(a, model));
        } else if (DArray_expand(a) != 0) {
            f.at({"DArray_expand", "", growth_failure(1300)});
            EXPECT_EQ(a->max, 1000);
            EXPECT_TRUE(same(a, model));
        } else if (DArray_contract(a) != 0) {
            f.at({"DArray_contract", "", out_of_memory(kArrayHeader)});
            EXPECT_EQ(a->max, 1300);
            EXPECT_TRUE(same(a, model));
        }
    }
    DArray_clear_destroy(a);
}

TEST(LibrarySweep, OwningArrayFromCreationToDestruction)
{
    long total = reliability::sweep_workload("array workload", array_workload);
    // Record and slots, 740 elements, growth to 304, 604 and 904, a shrink for
    // every pop that leaves more than 300 elements off a multiple of 300
    // (739 down to 301, but not 600), resize, expand, contract.
    EXPECT_EQ(total, 2 + 740 + 3 + (739 - 301 + 1 - 1) + 3);
}

// Creating arrays of each initial size the check program and the growth
// rule meet, and refusing sizes before anything is allocated.
TEST(LibrarySweep, ArrayCreationAtEverySize)
{
    for (size_t initial : {1, 100, 300, 301, 1000}) {
        long total =
            reliability::sweep_workload("DArray_create", [&](Failure &f) {
                DArray *a = DArray_create(0, initial);
                if (a == nullptr) {
                    f.at({"DArray_create", "", out_of_memory(kArrayBody)});
                    return;
                }
                EXPECT_EQ(a->max, static_cast<int>(initial));
                DArray_destroy(a);
            });
        EXPECT_EQ(total, 2) << initial;
    }
}

// Values: writable buffers of the list sorting module's slot width, so the
// bottom-up sort may move strings between them.
char g_values[32][LIST_MERGE_SLOT];

std::vector<std::string> texts_of(const List *list)
{
    std::vector<std::string> t;
    for (const ListNode *n = list->first; n != nullptr; n = n->next)
        t.emplace_back(n->value);
    return t;
}

// A list through every operation that allocates: built by push, unshift and
// insert_prev, copied, split, merged, sorted both ways and given sorted
// insertions.  Each failing step must leave every list it was given as it
// was.
void list_workload(Failure &f)
{
    for (int i = 0; i < 32; ++i)
        std::snprintf(g_values[i], LIST_MERGE_SLOT, "v%02d", (i * 7) % 32);
    List *list = List_create();
    List *copy = nullptr, *front = nullptr, *merged = nullptr;
    std::vector<char *> model, before;
    if (list == nullptr) {
        f.at({"List_create", "", "", false}); // silent, by contract
        return;
    }
    for (int i = 0; i < 24 && !f.failed; ++i) {
        long refused = fail_alloc_refused();
        before = model;
        if (i % 3 == 2) {
            ListNode *cur = list->first->next;
            List_insert_prev(list, cur, g_values[i]);
            if (fail_alloc_refused() != refused) {
                f.at({"List_insert_prev", "List_insert_prev: calloc failed!\n",
                      "", false});
                break;
            }
            model.insert(model.begin() + 1, g_values[i]);
        } else if (i % 3 == 1) {
            List_unshift(list, g_values[i]);
            if (fail_alloc_refused() != refused) {
                f.at({"List_unshift", "", out_of_memory(kListBody)});
                break;
            }
            model.insert(model.begin(), g_values[i]);
        } else {
            List_push(list, g_values[i]);
            if (fail_alloc_refused() != refused) {
                f.at({"List_push", "", out_of_memory(kListBody)});
                break;
            }
            model.push_back(g_values[i]);
        }
    }
    if (f.failed) {
        EXPECT_EQ(list_values(list), before);
        EXPECT_EQ(list->count, static_cast<int>(before.size()));
    }
    if (!f.failed && (copy = List_copy(list)) == nullptr) {
        f.at({"List_copy", "", out_of_memory(kListBody)});
    }
    if (!f.failed && (front = List_split(copy)) == nullptr) {
        f.at({"List_split", "", out_of_memory(kListBody)});
        EXPECT_EQ(list_values(copy), model);
    }
    if (!f.failed && (merged = List_merge(front, copy)) == nullptr) {
        f.at({"List_merge", "", out_of_memory(kListBody)});
        std::vector<char *> whole = list_values(front),
                            back = list_values(copy);
        whole.insert(whole.end(), back.begin(), back.end());
        EXPECT_EQ(whole, model);
    }
    if (!f.failed) {
        // The natural merge sort: its two work lists are its only blocks.
        before = list_values(merged);
        long refused = fail_alloc_refused();
        List_merge_sort(merged, compare_strings);
        if (fail_alloc_refused() != refused) {
            f.at({"List_merge_sort",
                  "error! list or list1 or list2 is NULL\nerror! list or list1 "
                  "or list2 is NULL\n",
                  error_report_pattern(kListBody, "Cannot allocate memory",
                                       "list is NULL!")});
            EXPECT_EQ(list_values(merged), before);
        } else {
            std::vector<std::string> t = texts_of(merged);
            EXPECT_TRUE(std::is_sorted(t.begin(), t.end()));
        }
    }
    if (!f.failed) {
        // The bottom-up sort of the original list: one auxiliary array.
        std::vector<std::string> texts = texts_of(list);
        List_merge_sort2(list, compare_strings);
        if (fail_alloc_refused() != 0) {
            f.at({"List_merge_sort2", "", out_of_memory(kSortBody)});
            EXPECT_EQ(texts_of(list), texts);
            EXPECT_EQ(list_values(list), model);
        }
    }
    for (int i = 0; i < 3 && !f.failed; ++i) {
        // Front, middle, end of the sorted list.
        static char extra[3][LIST_MERGE_SLOT] = {"a", "v15", "z"};
        before = list_values(list);
        const long seen = fail_alloc_seen();
        List_insert_sorted(list, extra[i], LIST_MERGE_SLOT, compare_strings);
        if (fail_alloc_refused() != 0) {
            // The end goes through List_push.  Elsewhere List_insert_prev
            // makes its node; at the front it gives that back and leaves
            // the insertion to List_unshift, whose node is the second.
            if (i == 2 || (i == 0 && f.k == seen + 2)) {
                f.at({"List_insert_sorted (push or unshift)", "",
                      out_of_memory(kListBody)});
            } else {
                f.at({"List_insert_sorted (insert_prev)",
                      "List_insert_prev: calloc failed!\n", "", false});
            }
            EXPECT_EQ(list_values(list), before);
        }
    }
    if (merged != nullptr)
        List_destroy(merged);
    if (front != nullptr)
        List_destroy(front);
    if (copy != nullptr)
        List_destroy(copy);
    List_destroy(list);
}

TEST(LibrarySweep, ListThroughEveryAllocatingOperation)
{
    long total = reliability::sweep_workload("list workload", list_workload);
    // Record and 24 nodes; copy: record and 24 nodes; split and merge: one
    // record each; natural sort: two work lists; bottom-up: one array;
    // three sorted insertions, the one at the front making two nodes.
    EXPECT_EQ(total, 25 + 25 + 1 + 1 + 2 + 1 + 4);
}

} // namespace
