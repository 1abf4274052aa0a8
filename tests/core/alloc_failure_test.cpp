// SPDX-License-Identifier: MIT
// Allocation failure at every allocation site of the array and the list:
// the report ("Out of memory." with the ENOMEM text where there is one), the
// failure result, the container as it was, and no block left behind.  Also
// who frees what on the normal paths, counted by the same shim.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "alloc_sweep.h"
#include "capture.h"
#include "containers.h"
#include "core_texts.h"
#include "fail_alloc.h"
#include "report_match.h"
#include "vesk/darray.h"
#include "vesk/list.h"

using vesk_test::error_report;
using vesk_test::RefusedRun;
using vesk_test::Report;
using vesk_test::run_refusing;
using vesk_test::sweep_allocations;
using vesk_test::tag;

namespace {

// A report names the source file that raised it. A refused slot-block resize is reported from the
// header and a refused create from the body, so the two array paths are kept apart.
const char *const kArrayBody = "src/vesk/darray.cpp";
const char *const kArrayHeader = "src/vesk/darray.h";
const char *const kListBody = "src/vesk/list.cpp";

// The report carries the ENOMEM text, which fits only the step where the allocation itself failed.
// A follow-up report further up, such as the one for a failed expand, is expected with "None"
// instead. Both array paths share one message and only the list body selects the other.
Report out_of_memory(const char *file)
{
    return error_report(file, std::strerror(ENOMEM),
                        std::strcmp(file, kListBody) == 0
                            ? list_texts::kOutOfMemory
                            : darray_texts::kOutOfMemory);
}

std::vector<void *> slots(const DArray *array)
{
    // Copies all max slots, not just the first end of them, so a write past the last element also
    // shows up as a difference.
    return std::vector<void *>(array->contents, array->contents + array->max);
}

// A snapshot of everything a failed operation must leave as it was.
struct ArrayState {
    int end, max;
    // Compared as an address: a slot block that was replaced counts as a change even when its
    // contents are equal.
    void **contents;
    std::vector<void *> slots;
    bool operator==(const ArrayState &) const = default;
};

// How a failed comparison shows a state.
void PrintTo(const ArrayState &s, std::ostream *os)
{
    *os << "{end " << s.end << ", max " << s.max << ", contents " << s.contents
        << ", slots " << testing::PrintToString(s.slots) << "}";
}

ArrayState state(const DArray *a)
{
    return {a->end, a->max, a->contents, slots(a)};
}

// Element size 0 makes the array borrow its tags. Keep n below initial_max: the push that fills
// the last slot already grows the array, so array_of(100, 99) stays at max 100 while a hundredth
// push would not.
DArray *array_of(size_t initial_max, int n)
{
    DArray *array = DArray_create(0, initial_max);
    for (int i = 0; i < n; i++)
        DArray_push(array, tag(i));
    return array;
}

// Static storage that the lists only borrow, so a list operation that freed a value would be
// freeing memory that never came from the heap.
char g_values[4][2] = {"a", "b", "c", "d"};

// The values first to last, once the count agrees with the chain.
std::vector<char *> values_of(const List *list)
{
    std::vector<char *> values = vesk_test::list_values(list);
    EXPECT_EQ(values.size(), static_cast<size_t>(list->count));
    return values;
}

// n may be at most 4, the number of entries in g_values.
List *list_of(int n)
{
    List *list = List_create();
    for (int i = 0; i < n; i++)
        List_push(list, g_values[i]);
    return list;
}

} // namespace

TEST(CoreAllocFailure, DArrayCreateAtEachAllocation)
{
    DArray *array = nullptr;
    long total = sweep_allocations(
        [&](long) {
            // Set to non-null before each call so that a null seen by the check comes from this
            // round and not from the one before.
            array = reinterpret_cast<DArray *>(1);
            array = DArray_create(4, 100);
        },
        [&](const RefusedRun &run) {
            SCOPED_TRACE(run.k);
            // The round in which nothing was refused is the one that yields a real array, so only
            // this branch has something to destroy.
            if (!run.refused) {
                ASSERT_NE(array, nullptr);
                EXPECT_EQ(run.err, "");
                DArray_destroy(array);
                return;
            }
            EXPECT_EQ(array, nullptr);
            EXPECT_REPORTS(run.err, {out_of_memory(kArrayBody)});
            EXPECT_EQ(run.errno_after, 0);
            // When the second allocation is refused the record already exists, so a delta of 0
            // means that the create freed it again.
            EXPECT_EQ(run.live_delta, 0);
        });
    EXPECT_EQ(total, 2); // the record and the slots
}

// Each growth or shrink step that fails reports, returns -1 and leaves the
// slot block, max and end as they were.
TEST(CoreAllocFailure, DArrayResizeStepsLeaveTheArrayAlone)
{
    struct Case {
        const char *name;
        // A plain function pointer: the lambdas in the table must stay without captures to convert
        // to it.
        int (*op)(DArray *);
        std::vector<Report> reports;
    };
    // Expand reports twice, once from the resize step in the header and once from its own check,
    // which names the size it wanted: 100 + 300 = 400. The other operations pass the -1 on with
    // the resize report alone.
    const std::vector<Case> cases = {
        {"expand",
         DArray_expand,
         {out_of_memory(kArrayHeader),
          error_report(
              kArrayBody, "None",
              vesk_test::filled(darray_texts::kExpandFailed, {"400"}))}},
        {"contract", DArray_contract, {out_of_memory(kArrayHeader)}},
        {"resize up",
         [](DArray *a) { return DArray_resize(a, 200); },
         {out_of_memory(kArrayHeader)}},
        {"resize down",
         [](DArray *a) { return DArray_resize(a, 50); },
         {out_of_memory(kArrayHeader)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DArray *array = array_of(100, 5);
        ArrayState before = state(array);
        int result = 0;
        RefusedRun run = run_refusing(1, [&] { result = c.op(array); });
        EXPECT_TRUE(run.refused);
        EXPECT_EQ(result, -1);
        EXPECT_REPORTS(run.err, c.reports);
        EXPECT_EQ(run.errno_after, 0);
        EXPECT_EQ(run.live_delta, 0);
        // Equality includes the address of the slot block, so the old block must still be in place
        // and not merely an equal copy.
        EXPECT_EQ(state(array), before);
        // The array still works.
        EXPECT_EQ(c.op(array), 0);
        DArray_destroy(array);
    }
}

// Push grows at two points: before storing when the array is full on entry, and after storing when
// the new element fills it. Both failures return -1 with the same reports, so -1 alone does not
// tell a caller whether the element was stored.
TEST(CoreAllocFailure, DArrayPushWhenGrowthFails)
{
    const std::vector<Report> reports = {
        out_of_memory(kArrayHeader),
        error_report(kArrayBody, "None",
                     vesk_test::filled(darray_texts::kExpandFailed, {"400"}))};

    // The push that fills the array stores its element and leaves it full.
    DArray *array = array_of(100, 99);
    int result = 0;
    RefusedRun run =
        run_refusing(1, [&] { result = DArray_push(array, tag(99)); });
    // The element went into slot 99 and end became 100, equal to max, which started the growth to
    // 400 that was refused. Pushing the same element again after this -1 would store it twice.
    EXPECT_EQ(result, -1);
    EXPECT_REPORTS(run.err, reports);
    EXPECT_EQ(run.errno_after, 0);
    EXPECT_EQ(array->end, 100);
    EXPECT_EQ(array->max, 100);
    EXPECT_EQ(array->contents[99], tag(99));
    // The next push grows before storing.
    EXPECT_EQ(DArray_push(array, tag(100)), 0);
    // With end at 100 and max at 100 the growth comes first, 100 + 300 = 400, and the element then
    // lands in slot 100.
    EXPECT_EQ(array->max, 400);
    EXPECT_EQ(array->end, 101);
    EXPECT_EQ(array->contents[100], tag(100));

    // A push into an array that is full on entry stores nothing.
    DArray *full = array_of(100, 0);
    // Setting the last slot directly makes the array full without the growth that a filling push
    // would start. The push below therefore meets a full array, and a wrongly stored tag(1) would
    // show in the state.
    DArray_set(full, 99, tag(99));
    ArrayState before = state(full);
    RefusedRun run2 =
        run_refusing(1, [&] { result = DArray_push(full, tag(1)); });
    EXPECT_EQ(result, -1);
    EXPECT_REPORTS(run2.err, reports);
    EXPECT_EQ(run2.live_delta, 0);
    EXPECT_EQ(state(full), before);
    DArray_destroy(full);
    DArray_destroy(array);
}

// Unshift follows the same two-point pattern as push, here with a wanted size of 3 + 300 = 303.
TEST(CoreAllocFailure, DArrayUnshiftWhenGrowthFails)
{
    const std::vector<Report> reports = {
        out_of_memory(kArrayHeader),
        error_report(kArrayBody, "None",
                     vesk_test::filled(darray_texts::kExpandFailed, {"303"}))};

    DArray *array = array_of(3, 2);
    int result = 0;
    RefusedRun run =
        run_refusing(1, [&] { result = DArray_unshift(array, tag(2)); });
    EXPECT_EQ(result, -1);
    EXPECT_REPORTS(run.err, reports);
    EXPECT_EQ(array->end, 3);
    EXPECT_EQ(array->max, 3);
    // The two old elements moved up by one and the new one took slot 0 before the growth failed,
    // so the -1 again comes with a stored element.
    EXPECT_EQ(slots(array), (std::vector<void *>{tag(2), tag(0), tag(1)}));

    // Full on entry: nothing moves.
    ArrayState before = state(array);
    // Growth has to be tried before any element is shifted; shifting first would leave a changed
    // order behind when the growth is refused.
    RefusedRun run2 =
        run_refusing(1, [&] { result = DArray_unshift(array, tag(3)); });
    EXPECT_EQ(result, -1);
    EXPECT_REPORTS(run2.err, reports);
    EXPECT_EQ(run2.live_delta, 0);
    EXPECT_EQ(state(array), before);
    DArray_destroy(array);
}

// A pop whose shrink fails still pops; only the resize step reports.
TEST(CoreAllocFailure, DArrayPopWhenShrinkFails)
{
    DArray *array = array_of(400, 350);
    void *el = nullptr;
    RefusedRun run = run_refusing(1, [&] { el = DArray_pop(array); });
    EXPECT_TRUE(run.refused);
    EXPECT_EQ(el, tag(349));
    EXPECT_REPORTS(run.err, {out_of_memory(kArrayHeader)});
    EXPECT_EQ(run.errno_after, 0);
    EXPECT_EQ(array->end, 349);
    EXPECT_EQ(array->max, 400);
    // The popped slot is cleared even though the block kept its old size, so no stale pointer
    // stays behind end.
    EXPECT_EQ(array->contents[349], nullptr);
    EXPECT_EQ(DArray_pop(array), tag(348));
    // The shrink that failed is made up for by the next pop: 348 elements remain and the block
    // goes from 400 to 349 slots, one more than is in use.
    EXPECT_EQ(array->max, 349);
    DArray_destroy(array);
}

// DArray_new only allocates an element and does not add it, so end stays 0 either way. As it
// writes no report, the null is the caller's only sign of failure.
TEST(CoreAllocFailure, DArrayNewGivesNullWithoutReport)
{
    DArray *array = DArray_create(4, 10);
    void *el = tag(0);
    RefusedRun run = run_refusing(1, [&] { el = DArray_new(array); });
    EXPECT_TRUE(run.refused);
    EXPECT_EQ(el, nullptr);
    EXPECT_EQ(run.out + run.err, "");
    EXPECT_EQ(run.live_delta, 0);
    EXPECT_EQ(array->end, 0);
    DArray_destroy(array);
}

// Creating a list fails without a report, whereas copy, merge and split do report when their new
// record is refused.
TEST(CoreAllocFailure, ListCreateGivesNullSilently)
{
    List *list = reinterpret_cast<List *>(1);
    RefusedRun run = run_refusing(1, [&] { list = List_create(); });
    EXPECT_TRUE(run.refused);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(run.out + run.err, "");
}

// Both operations return void, so the report and the unchanged list are all that tells a caller of
// the failure.
TEST(CoreAllocFailure, ListPushAndUnshiftLeaveTheListAlone)
{
    for (void (*op)(List *, char *) : {List_push, List_unshift}) {
        List *list = list_of(2);
        RefusedRun run = run_refusing(1, [&] { op(list, g_values[3]); });
        EXPECT_TRUE(run.refused);
        EXPECT_REPORTS(run.err, {out_of_memory(kListBody)});
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.errno_after, 0);
        EXPECT_EQ(run.live_delta, 0);
        EXPECT_EQ(values_of(list),
                  (std::vector<char *>{g_values[0], g_values[1]}));
        // Checked on its own because a push that had begun to link its node would show at the
        // tail.
        EXPECT_EQ(list->last->value, g_values[1]);
        List_destroy(list);
    }
}

// List_insert_prev writes its own failures as plain lines on standard output, not as error
// reports. Only a refusal inside List_unshift, which it uses for an insert before the first node,
// reaches standard error.
TEST(CoreAllocFailure, ListInsertPrevInsertsNothing)
{
    const std::vector<char *> two = {g_values[0], g_values[1]};
    struct Case {
        const char *name;
        // 0 picks the first node; other values pick the last, which is the second of the two.
        int cur;
        char *value;
        // Which allocation to refuse, counted from 1 within the call.
        long k;
        std::string out;
        std::vector<Report> reports;
    };
    // With a null value and a refused node both lines appear, allocation first, so the refusal
    // does not end the call before the arguments are checked. An insert before the first node
    // allocates twice, its own node and then List_unshift's, which is why that position has a case
    // for k = 1 and one for k = 2.
    const std::vector<Case> cases = {
        {"before the second node",
         1,
         g_values[2],
         1,
         std::string(list_texts::kInsertPrevCalloc) + "\n",
         {}},
        {"null value",
         1,
         nullptr,
         1,
         std::string(list_texts::kInsertPrevCalloc) + "\n" +
             list_texts::kInsertPrevNull + "\n",
         {}},
        {"before first, own node",
         0,
         g_values[2],
         1,
         std::string(list_texts::kInsertPrevCalloc) + "\n",
         {}},
        // The own node is given back and List_unshift's node is refused.
        {"before first, unshift's node",
         0,
         g_values[2],
         2,
         "",
         {out_of_memory(kListBody)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        List *list = list_of(2);
        ListNode *cur = c.cur == 0 ? list->first : list->last;
        RefusedRun run =
            run_refusing(c.k, [&] { List_insert_prev(list, cur, c.value); });
        EXPECT_TRUE(run.refused);
        EXPECT_EQ(run.out, c.out);
        EXPECT_REPORTS(run.err, c.reports);
        EXPECT_EQ(run.live_delta, 0);
        EXPECT_EQ(values_of(list), two);
        List_destroy(list);
    }
}

// A copy that cannot be completed is no copy: one report, null, the partial
// copy given back, the source untouched.
TEST(CoreAllocFailure, ListCopyAtEachAllocation)
{
    List *source = list_of(3);
    ListNode *first = source->first;
    List *copy = nullptr;
    long total = sweep_allocations(
        [&](long) {
            copy = reinterpret_cast<List *>(1);
            copy = List_copy(source);
        },
        [&](const RefusedRun &run) {
            SCOPED_TRACE(run.k);
            if (!run.refused) {
                ASSERT_NE(copy, nullptr);
                // Vectors of char * compare addresses, not text, so the copy must hold the very
                // same value pointers as the source rather than duplicated strings.
                EXPECT_EQ(values_of(copy), values_of(source));
                List_destroy(copy);
                return;
            }
            EXPECT_EQ(copy, nullptr);
            EXPECT_REPORTS(run.err, {out_of_memory(kListBody)});
            EXPECT_EQ(run.errno_after, 0);
            // At k = 4 the record and two nodes have already been taken, and all three must be
            // freed for the delta to be 0.
            EXPECT_EQ(run.live_delta, 0);
            // The address shows that the source still starts with the same node, which equal
            // values alone would not.
            EXPECT_EQ(source->first, first);
            EXPECT_EQ(
                values_of(source),
                (std::vector<char *>{g_values[0], g_values[1], g_values[2]}));
        });
    EXPECT_EQ(total, 4); // the record and three nodes
    List_destroy(source);
}

TEST(CoreAllocFailure, ListMergeAndSplitLeaveTheSourcesAlone)
{
    List *a = list_of(2);
    List *b = list_of(3);
    List *result = reinterpret_cast<List *>(1);
    RefusedRun merge = run_refusing(1, [&] { result = List_merge(a, b); });
    EXPECT_TRUE(merge.refused);
    EXPECT_EQ(result, nullptr);
    EXPECT_REPORTS(merge.err, {out_of_memory(kListBody)});
    EXPECT_EQ(merge.errno_after, 0);
    EXPECT_EQ(merge.live_delta, 0);
    EXPECT_EQ(values_of(a).size(), 2u);
    EXPECT_EQ(values_of(b).size(), 3u);

    RefusedRun split = run_refusing(1, [&] { result = List_split(b); });
    EXPECT_TRUE(split.refused);
    EXPECT_EQ(result, nullptr);
    EXPECT_REPORTS(split.err, {out_of_memory(kListBody)});
    EXPECT_EQ(split.errno_after, 0);
    EXPECT_EQ(split.live_delta, 0);
    EXPECT_EQ(values_of(b),
              (std::vector<char *>{g_values[0], g_values[1], g_values[2]}));

    // Neither needs more than the new record: the nodes move as they are.
    RefusedRun merged = run_refusing(2, [&] { result = List_merge(a, b); });
    // The second allocation was set to be refused, so no refusal means the merge made at most one.
    // The delta of 1 is the new record, and the five nodes are those of a and b.
    EXPECT_FALSE(merged.refused);
    EXPECT_EQ(merged.live_delta, 1);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(values_of(result).size(), 5u);
    List *front = nullptr;
    RefusedRun splitted = run_refusing(2, [&] { front = List_split(result); });
    EXPECT_FALSE(splitted.refused);
    EXPECT_EQ(splitted.live_delta, 1);
    ASSERT_NE(front, nullptr);
    // Of five nodes the front list takes three, so the odd one goes to the front and two stay in
    // the source.
    EXPECT_EQ(front->count, 3);
    List_destroy(front);
    List_destroy(result);
    // Merging takes the nodes but not the source records, so a and b still have to be destroyed.
    List_destroy(a);
    List_destroy(b);
}

// Who frees what: destroy gives back the record and the slots or nodes,
// never the elements or values; the clear operations give back exactly the
// elements (array) or nothing (list); List_value_free the values.
TEST(CoreAllocFailure, OwnershipOnTheNormalPaths)
{
    // Counts are taken relative to this base, so blocks that were live before the test do not
    // matter.
    long base = fail_alloc_live();
    DArray *array = DArray_create(sizeof(int), 4);
    std::vector<void *> elements;
    for (int i = 0; i < 5; i++) {
        elements.push_back(DArray_new(array));
        DArray_push(array, elements.back());
    }
    // The fourth push fills the four slots and grows the block, which replaces it rather than
    // adding one, so the slots still count once. The storage of the vector itself is not part of
    // the count.
    EXPECT_EQ(fail_alloc_live() - base, 7); // record, slots, five elements
    DArray_clear(array);
    EXPECT_EQ(fail_alloc_live() - base, 2);
    // The second clear finds no elements left; if the first had kept the freed pointers in the
    // slots, this one would free them again.
    DArray_clear(array);
    EXPECT_EQ(fail_alloc_live() - base, 2);
    DArray_destroy(array);
    EXPECT_EQ(fail_alloc_live() - base, 0);

    // Element size 0 marks the elements as borrowed. These are on the stack, so clearing must not
    // free them, while the array with size 4 owns its two.
    DArray *borrowing = DArray_create(0, 4);
    int values[3] = {1, 2, 3};
    for (int &value : values)
        DArray_push(borrowing, &value);
    DArray *owning = DArray_create(4, 4);
    DArray_push(owning, DArray_new(owning));
    DArray_push(owning, DArray_new(owning));
    // Two records, two slot blocks and the two elements of the owning array.
    EXPECT_EQ(fail_alloc_live() - base, 6);
    DArray_clear_destroy(borrowing);
    DArray_clear_destroy(owning);
    EXPECT_EQ(fail_alloc_live() - base, 0);

    List *list = List_create();
    for (int i = 0; i < 3; i++) {
        char *s = static_cast<char *>(malloc(2));
        s[0] = static_cast<char>('x' + i);
        s[1] = '\0';
        List_push(list, s);
    }
    EXPECT_EQ(fail_alloc_live() - base, 7); // record, three nodes, three values
    List *copy = List_copy(list);
    // The copy adds a record and three nodes, 7 + 4 = 11, and no values, since it shares those of
    // the source.
    EXPECT_EQ(fail_alloc_live() - base, 11);
    List_destroy(copy);
    EXPECT_EQ(fail_alloc_live() - base, 7);
    // Frees the three values and leaves the record and nodes, 7 - 3 = 4. The copy shares these
    // values, so it is destroyed before this point.
    List_value_free(list);
    EXPECT_EQ(fail_alloc_live() - base, 4);
    List_destroy(list);
    EXPECT_EQ(fail_alloc_live() - base, 0);

    List *literals = list_of(4);
    List_reverse(literals);
    List *front = List_split(literals);
    // The split left two nodes in each list and the merge moves all four into the new one. Three
    // records remain, and each needs its own destroy call.
    List *again = List_merge(front, literals);
    List_clear_destroy(again);
    List_clear_destroy(front);
    List_destroy(literals);
    EXPECT_EQ(fail_alloc_live() - base, 0);
}

// Refusals that come after an allocation give it back.
TEST(CoreAllocFailure, RefusalsGiveBackWhatTheyTook)
{
    List *list = list_of(2);
    // Taken after the list is built, so its own blocks are not counted and the delta covers the
    // three refused calls alone.
    long base = fail_alloc_live();
    auto [out, err] = vesk_test::capture_output([&] {
        // Cleared so that the report reads "None" and not the text of an errno left over from
        // earlier.
        errno = 0;
        EXPECT_EQ(DArray_create(4, 0), nullptr);
        // The node is allocated before the arguments are checked, so a null list or a null
        // position has to free it again. Each call prints the same line once.
        List_insert_prev(nullptr, list->first, g_values[2]);
        List_insert_prev(list, nullptr, g_values[2]);
    });
    EXPECT_EQ(fail_alloc_live() - base, 0);
    EXPECT_REPORTS(
        err, {error_report(kArrayBody, "None", darray_texts::kInitialMax)});
    EXPECT_EQ(out, std::string(list_texts::kInsertPrevNull) + "\n" +
                       list_texts::kInsertPrevNull + "\n");
    EXPECT_EQ(values_of(list).size(), 2u);
    List_destroy(list);
}
