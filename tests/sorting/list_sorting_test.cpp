// SPDX-License-Identifier: MIT
// Tests of list_sorting: sorted insertion, bubble sort, Split and Merge,
// the natural merge sort, merge2 and the bottom-up merge sort.
#include "vesk/list_sorting.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <random>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "capture.h"
#include "sorting_support.h"
#include "sorting_texts.h"

using namespace sorting_test;
using vesk_test::capture_output;
using Strings = std::vector<std::string>;

namespace {

// ---------------------------------------------------------------- insertion

struct InsertCase {
    const char *name;
    // Starting contents, in ascending order in each case, as a sorted insertion needs.
    std::vector<const char *> before;
    const char *value;
    Strings after;
    size_t position; // where the new pointer must stand
};

// Test names and failure messages show the case's name, not its bytes.
void PrintTo(const InsertCase &c, std::ostream *os)
{
    *os << c.name;
}

class SortInsert : public ::testing::TestWithParam<InsertCase> {};

// AfterEqual shows the rule: b goes into a, b, b, c at index 3, behind both equal values, so
// repeated insertions keep the order in which ties arrived.
TEST_P(SortInsert, PutsTheValueAfterEveryValueNotGreater)
{
    const InsertCase &c = GetParam();
    TestList list;
    for (const char *v : c.before)
        list.push(v);
    // Made through the list helper but not linked in, so the insertion under test is what places
    // it.
    char *value = list.make(c.value);

    // The size argument is 2 in every case, whatever the list holds. It is the smallest size not
    // refused, and even the empty list accepts a value with it.
    auto [out, err] = capture_output(
        [&] { List_insert_sorted(list.get(), value, 2, compare_strings); });

    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "");
    EXPECT_EQ(strings(list.get()), c.after);
    // The texts alone cannot tell three b's apart, so the pointer is looked up at its expected
    // index. at() throws if the list came out too short.
    EXPECT_EQ(list_values(list.get()).at(c.position), value);
    EXPECT_EQ(list_link_fault(list.get()), "");
}

INSTANTIATE_TEST_SUITE_P(
    Sort, SortInsert,
    ::testing::Values(InsertCase{"Empty", {}, "b", {"b"}, 0},
                      InsertCase{"Middle", {"a", "c"}, "b", {"a", "b", "c"}, 1},
                      InsertCase{"Front", {"b", "c"}, "a", {"a", "b", "c"}, 0},
                      InsertCase{"End", {"a", "b"}, "c", {"a", "b", "c"}, 2},
                      InsertCase{"AfterEqual",
                                 {"a", "b", "b", "c"},
                                 "b",
                                 {"a", "b", "b", "b", "c"},
                                 3}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(SortInsertRefusal, SizeAtMostOneInsertsNothing)
{
    // 1 is the largest refused size; 0 and a negative size take the same path. The list really
    // holds two values, so the refusal depends on the argument and not on the count.
    for (int n : {1, 0, -5}) {
        TestList list{"a", "c"};
        char *value = list.make("b");
        auto [out, err] = capture_output(
            [&] { List_insert_sorted(list.get(), value, n, compare_strings); });
        EXPECT_EQ(out, std::string(list_sorting_texts::kInsertTooSmall) + "\n")
            << "n = " << n;
        EXPECT_EQ(err, "");
        EXPECT_EQ(strings(list.get()), (Strings{"a", "c"}));
    }
}

// A null list does not end the call before the size is tested: with 5 one line comes out, with 1
// both lines, the null line first.
TEST(SortInsertRefusal, NullListWritesItsLineThenTheSizeTest)
{
    char value[] = "b";
    auto [out, err] = capture_output(
        [&] { List_insert_sorted(nullptr, value, 5, compare_strings); });
    EXPECT_EQ(out, std::string(list_sorting_texts::kInsertNullList) + "\n");
    EXPECT_EQ(err, "");

    // Assigns to the same two variables again, since structured bindings cannot be declared twice
    // in one scope.
    std::tie(out, err) = capture_output(
        [&] { List_insert_sorted(nullptr, value, 1, compare_strings); });
    EXPECT_EQ(out, std::string(list_sorting_texts::kInsertNullList) + "\n" +
                       list_sorting_texts::kInsertTooSmall + "\n");
    EXPECT_EQ(err, "");
}

// -------------------------------------------------------------- bubble sort

TEST(SortBubble, ExchangesValuePointersInTheSameNodes)
{
    TestList list;
    char *c = list.push("c");
    char *b = list.push("b");
    char *a = list.push("a");
    // The nodes are noted before the sort. Afterwards their sequence must be the same while the
    // values read a, b, c, which shows that values moved between nodes and no node was relinked.
    std::vector<ListNode *> before = nodes(list.get());

    EXPECT_EQ(List_bubble_sort(list.get(), compare_strings), 0);

    EXPECT_EQ(nodes(list.get()), before);
    EXPECT_EQ(list_values(list.get()), (std::vector<char *>{a, b, c}));
    EXPECT_EQ(list_link_fault(list.get()), "");
}

// Nothing to sort counts as success: an empty list, a single value and a null list all return 0,
// and the null list writes nothing, unlike sorted insertion.
TEST(SortBubble, ShortAndNullListsAreLeftAlone)
{
    TestList empty;
    EXPECT_EQ(List_bubble_sort(empty.get(), compare_strings), 0);
    EXPECT_EQ(empty->count, 0);
    EXPECT_EQ(empty->first, nullptr);

    TestList one{"z"};
    ListNode *node = one->first;
    char *value = node->value;
    EXPECT_EQ(List_bubble_sort(one.get(), compare_strings), 0);
    EXPECT_EQ(one->first, node);
    // cppcheck-suppress knownConditionTrueFalse ; the sort could move values
    EXPECT_EQ(node->value, value);

    auto [out, err] = capture_output(
        [] { EXPECT_EQ(List_bubble_sort(nullptr, compare_strings), 0); });
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "");
}

// Random strings of 0..max_len characters from a small alphabet, so that
// ties are common.
Strings random_strings(size_t count, int max_len, unsigned seed,
                       const char *alphabet = "abcd")
{
    // A fixed seed makes a failing run repeatable.
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> len(0, max_len);
    // Both bounds are inclusive, so the upper one is the last index. The alphabet must not be
    // empty, or the subtraction would wrap around to a huge index.
    std::uniform_int_distribution<size_t> pick(0, std::strlen(alphabet) - 1);
    Strings out;
    for (size_t i = 0; i < count; ++i) {
        std::string s;
        // The length is drawn once and counted down. A draw of 0 gives an empty string, so callers
        // also sort empty values.
        for (int k = len(rng); k > 0; --k)
            s += alphabet[pick(rng)];
        out.push_back(s);
    }
    return out;
}

TEST(SortBubble, MatchesStableSortOnRandomValues)
{
    TestList list;
    // Holds the pointers that the list holds, in the same order, so that ties can be told apart by
    // address after both sorts.
    std::vector<char *> expected;
    for (const std::string &s : random_strings(2000, 3, 11))
        expected.push_back(list.push(s.c_str()));
    // The reference uses the comparator given to the bubble sort, so both see the same ties and
    // only their handling of them can differ.
    std::stable_sort(
        expected.begin(), expected.end(),
        [](const char *x, const char *y) { return cmp_first_char(x, y) < 0; });

    List_bubble_sort(list.get(), cmp_first_char);

    // Equal pointer sequences: the same order, ties in their first order.
    EXPECT_EQ(list_values(list.get()), expected);
    EXPECT_EQ(list_link_fault(list.get()), "");
}

// ------------------------------------------------------------ Split, Merge

// Three lists and the labelled values of the example a, c, b, d, a.
struct SortExample : ::testing::Test {
    // Members are initialised in the order they are declared, so the lists must stay above the
    // values pushed into them. Each test gets a fresh fixture and may empty or reorder the lists
    // freely.
    TestList list, list1, list2;
    char *a1 = list.push("a");
    char *c = list.push("c");
    char *b = list.push("b");
    char *d = list.push("d");
    // Same text as a1 but another pointer, which lets the tests see which of the two equal values
    // comes first.
    char *a2 = list.push("a");
};

// A run ends where the next value is smaller: a c, then b d, then a. Runs are dealt in turn, so
// the first and third go to list1 and the second to list2. list1 may therefore hold a c a, which
// is not in order as a whole.
TEST_F(SortExample, SplitDealsRunsAndMergeMergesHeads)
{
    std::vector<ListNode *> all = nodes(list.get());
    auto [out, err] = capture_output([&] {
        EXPECT_EQ(Split(list.get(), list1.get(), list2.get(), compare_strings),
                  0);
    });
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "");
    EXPECT_EQ(list->count, 0);
    EXPECT_EQ(list_values(list1.get()), (std::vector<char *>{a1, c, a2}));
    EXPECT_EQ(list_values(list2.get()), (std::vector<char *>{b, d}));
    // An emptied list must be consistent too, because the merge that follows fills it again.
    for (List *l : {list.get(), list1.get(), list2.get()})
        EXPECT_EQ(list_link_fault(l), "");

    // The nodes moved with their values.
    std::vector<ListNode *> dealt = nodes(list1.get());
    for (ListNode *n : nodes(list2.get()))
        dealt.push_back(n);
    // Dealing changes the order of the nodes, so both sets of addresses are sorted before the
    // comparison. Equality then means that no node was lost, doubled or replaced by a new one.
    std::sort(all.begin(), all.end());
    std::sort(dealt.begin(), dealt.end());
    EXPECT_EQ(dealt, all);

    std::tie(out, err) = capture_output([&] {
        EXPECT_EQ(Merge(list.get(), list1.get(), list2.get(), compare_strings),
                  1);
    });
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "");
    // The heads are compared as they come: a before b, b before c, c before d, a before d, then
    // list1 is used up and d follows. One merge leaves a after c, so a single pass does not sort
    // this example.
    EXPECT_EQ(list_values(list.get()), (std::vector<char *>{a1, b, c, a2, d}));
    EXPECT_EQ(list1->count, 0);
    EXPECT_EQ(list2->count, 0);
    EXPECT_EQ(list2->first, nullptr);
    EXPECT_EQ(list2->last, nullptr);

    // The merge ended by splicing d: the result still walks backwards and
    // pops from its end.
    EXPECT_EQ(list_link_fault(list.get()), "");
    // Popping relies on the last pointer and the backward links, which a splice has to set as well
    // as the forward ones.
    EXPECT_EQ(List_pop(list.get()), d);
    EXPECT_EQ(List_pop(list.get()), a2);
    EXPECT_EQ(list_values(list.get()), (std::vector<char *>{a1, b, c}));
    EXPECT_EQ(list_link_fault(list.get()), "");
}

TEST_F(SortExample, SplitRefusesNullAndFilledLists)
{
    const std::string null_line =
        std::string(list_sorting_texts::kNullArgument) + "\n";
    const std::string filled_line =
        std::string(list_sorting_texts::kWorkListFilled) + "\n";
    // Stands in turn for list1 and list2, since either one holding values is reason enough to
    // refuse.
    TestList filled{"x"};
    struct Refusal {
        List *list, *list1, *list2;
        std::string line;
    };
    const Refusal refusals[] = {
        {nullptr, list1.get(), list2.get(), null_line},
        {list.get(), nullptr, list2.get(), null_line},
        {list.get(), list1.get(), nullptr, null_line},
        {list.get(), filled.get(), list2.get(), filled_line},
        {list.get(), list1.get(), filled.get(), filled_line},
    };
    for (const Refusal &r : refusals) {
        auto [out, err] = capture_output([&] {
            EXPECT_EQ(Split(r.list, r.list1, r.list2, compare_strings), -1);
        });
        EXPECT_EQ(out, r.line);
        EXPECT_EQ(err, "");
        // A refusal must leave every list as it was. The next case also depends on this, because
        // all five use the same lists.
        EXPECT_EQ(list_values(list.get()),
                  (std::vector<char *>{a1, c, b, d, a2}));
        EXPECT_EQ(list1->count + list2->count, 0);
        EXPECT_EQ(strings(filled.get()), Strings{"x"});
    }
}

TEST(SortSplit, EmptyListGivesNothing)
{
    TestList list, list1, list2;
    EXPECT_EQ(Split(list.get(), list1.get(), list2.get(), compare_strings), 0);
    EXPECT_EQ(list1->count + list2->count + list->count, 0);
}

// A null value ends the dealing; nothing is lost, the null value and the
// values after it stay in the list.
TEST(SortSplit, NullValueStopsTheDealingAndStaysInTheList)
{
    TestList list, list1, list2, list3;
    char *a = list.push("a");
    char *c = list.push("c");
    // The null goes in through List_push itself and not through the helper that takes a text.
    List_push(list.get(), nullptr);
    char *b = list.push("b");
    EXPECT_EQ(Split(list.get(), list1.get(), list2.get(), compare_strings), 0);
    EXPECT_EQ(list_values(list1.get()), (std::vector<char *>{a, c}));
    EXPECT_EQ(list2->count, 0);
    // Dealing stops at the null, so b behind it is not compared or moved, although it would have
    // started a new run.
    EXPECT_EQ(list_values(list.get()), (std::vector<char *>{nullptr, b}));
    EXPECT_EQ(list_link_fault(list.get()), "");

    // A null first value: the list is left whole.
    EXPECT_EQ(Split(list.get(), list2.get(), list3.get(), compare_strings), 0);
    EXPECT_EQ(list_values(list.get()), (std::vector<char *>{nullptr, b}));
    EXPECT_EQ(list2->count, 0);
}

TEST(SortMerge, RefusesNullArguments)
{
    TestList list, list1{"a"}, list2{"b"};
    // The first element names its type because the other braced rows give the compiler nothing to
    // deduce it from. Each row makes a different argument null.
    for (auto args :
         {std::tuple<List *, List *, List *>{nullptr, list1.get(), list2.get()},
          {list.get(), nullptr, list2.get()},
          {list.get(), list1.get(), nullptr}}) {
        auto [out, err] = capture_output([&] {
            EXPECT_EQ(Merge(std::get<0>(args), std::get<1>(args),
                            std::get<2>(args), compare_strings),
                      -1);
        });
        EXPECT_EQ(out, std::string(list_sorting_texts::kNullArgument) + "\n");
        EXPECT_EQ(err, "");
        EXPECT_EQ(list->count, 0);
        EXPECT_EQ(strings(list1.get()), Strings{"a"});
        EXPECT_EQ(strings(list2.get()), Strings{"b"});
    }
}

struct MergeCase {
    const char *name;
    std::vector<const char *> target, first, second;
    // In these cases 1 means that both lists held values and were merged, 0 that at least one was
    // empty and the other, if it had values, was taken over whole.
    int result;
    Strings merged;
    // Exact standard output: empty, or the line about a target that already holds values.
    std::string out;
};

void PrintTo(const MergeCase &c, std::ostream *os)
{
    *os << c.name;
}

class SortMergeCases : public ::testing::TestWithParam<MergeCase> {};

TEST_P(SortMergeCases, AppendsBothListsAndEmptiesThem)
{
    const MergeCase &m = GetParam();
    TestList list, list1, list2;
    for (const char *v : m.target)
        list.push(v);
    for (const char *v : m.first)
        list1.push(v);
    for (const char *v : m.second)
        list2.push(v);

    auto [out, err] = capture_output([&] {
        EXPECT_EQ(Merge(list.get(), list1.get(), list2.get(), compare_strings),
                  m.result);
    });

    EXPECT_EQ(out, m.out);
    EXPECT_EQ(err, "");
    EXPECT_EQ(strings(list.get()), m.merged);
    for (List *l : {list.get(), list1.get(), list2.get()})
        EXPECT_EQ(list_link_fault(l), "");
    // Both sources end empty in every case, including those that return 0, so their nodes belong
    // to the target alone.
    EXPECT_EQ(list1->count + list2->count, 0);
    // The end is usable: pop the whole result from the back.
    Strings popped;
    // Each popped value goes to the front, so the vector ends up in list order. This walks the
    // result from its last node, which reading it forwards would not test.
    while (list->count > 0)
        popped.insert(popped.begin(), List_pop(list.get()));
    EXPECT_EQ(popped, m.merged);
}

// The line is a notice and not a refusal: the cases that expect it also expect the merged values
// behind those already in the target.
const std::string not_empty =
    std::string(list_sorting_texts::kTargetFilled) + "\n";

// SecondEmpty passes b, a through in that order, which shows that a lone chain is appended without
// being sorted. In TargetFilled the z stays in front although it is greater than what follows,
// because the target's old values take no part in the comparisons.
INSTANTIATE_TEST_SUITE_P(
    Sort, SortMergeCases,
    ::testing::Values(
        MergeCase{"SecondEmpty", {}, {"b", "a"}, {}, 0, {"b", "a"}, ""},
        MergeCase{"BothEmpty", {}, {}, {}, 0, {}, ""},
        // Left open by the algorithm: an empty target takes list2's chain.
        MergeCase{"FirstAndTargetEmpty", {}, {}, {"c", "a"}, 0, {"c", "a"}, ""},
        MergeCase{"FirstEmptyTargetFilled",
                  {"x"},
                  {},
                  {"a", "b"},
                  0,
                  {"x", "a", "b"},
                  not_empty},
        MergeCase{"TargetFilled",
                  {"z"},
                  {"a", "c"},
                  {"b"},
                  1,
                  {"z", "a", "b", "c"},
                  not_empty},
        MergeCase{"TiesFromSecond",
                  {},
                  {"a", "b"},
                  {"a", "c"},
                  1,
                  {"a", "a", "b", "c"},
                  ""}),
    [](const auto &info) { return std::string(info.param.name); });

// Both values read a, so only their pointers show the choice. This rule is why the natural merge
// sort built on such merges does not keep the order of ties.
TEST(SortMerge, TieTakesTheHeadOfTheSecondList)
{
    TestList list, list1, list2;
    char *left = list1.push("a");
    char *right = list2.push("a");
    EXPECT_EQ(Merge(list.get(), list1.get(), list2.get(), compare_strings), 1);
    EXPECT_EQ(list_values(list.get()), (std::vector<char *>{right, left}));
}

// -------------------------------------------------------- natural merge sort

// Records every comparison the sort makes, as the pair of value pointers.
std::vector<std::pair<const void *, const void *>> comparisons;
// The record is shared by the tests and grows with each call, so a test clears it before the sort
// it wants to observe. The order of the two arguments is kept as well.
int cmp_recorded(const void *a, const void *b)
{
    comparisons.emplace_back(a, b);
    return compare_strings(a, b);
}

TEST_F(SortExample, MergeSortTakesThreePassesAndIsNotStable)
{
    comparisons.clear();
    List *result = nullptr;
    auto [out, err] = capture_output(
        [&] { result = List_merge_sort(list.get(), cmp_recorded); });
    EXPECT_EQ(result, list.get());
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "");

    // The equal values end up exchanged: the second a comes first.
    EXPECT_EQ(list_values(list.get()), (std::vector<char *>{a2, a1, b, c, d}));
    EXPECT_EQ(list_link_fault(list.get()), "");

    // Each pass: the dealing compares each value with the one before it,
    // then the merge compares heads until one list runs out.
    using P = std::pair<const void *, const void *>;
    std::vector<P> expected = {
        // pass 1: runs a c | b d | a; merge a c a with b d
        {a1, c},
        {c, b},
        {b, d},
        {d, a2},
        {a1, b},
        {c, b},
        {c, d},
        {a2, d},
        // pass 2: a b c a d has runs a b c | a d
        {a1, b},
        {b, c},
        {c, a2},
        {a2, d},
        {a1, a2},
        {a1, d},
        {b, d},
        {c, d},
        // pass 3: a a b c d is one run; the merge compares nothing
        {a2, a1},
        {a1, b},
        {b, c},
        {c, d},
    };
    // Twenty pairs in all: eight in each of the first two passes and four in the last. A change in
    // the order of comparisons or in which value is passed first fails here, even if the sorted
    // result stays the same.
    EXPECT_EQ(comparisons, expected);
}

TEST(SortNatural, OrderedAndEmptyListsTakeOnePass)
{
    // The equal pair b, b checks that a tie does not end a run. If it did, the list would be dealt
    // as two runs and need a merge.
    TestList ordered{"a", "b", "b", "c"};
    std::vector<char *> before = list_values(ordered.get());
    comparisons.clear();
    EXPECT_EQ(List_merge_sort(ordered.get(), cmp_recorded), ordered.get());
    EXPECT_EQ(list_values(ordered.get()), before);
    EXPECT_EQ(comparisons.size(), 3u); // one dealing, no merge comparison

    TestList empty;
    comparisons.clear();
    auto [out, err] = capture_output([&] {
        EXPECT_EQ(List_merge_sort(empty.get(), cmp_recorded), empty.get());
    });
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "");
    EXPECT_EQ(empty->count, 0);
    EXPECT_TRUE(comparisons.empty());
}

TEST(SortNatural, NullListEndsAfterTheRefusalLines)
{
    List sentinel{};
    // Starts out non-null so that a null afterwards must have come from the call.
    List *result = &sentinel;
    auto [out, err] = capture_output(
        [&] { result = List_merge_sort(nullptr, compare_strings); });
    EXPECT_EQ(result, nullptr);
    // The same line appears twice: it is the one that Split and Merge each write when given a null
    // list. Nothing further follows, so the sort does not go on to another pass.
    EXPECT_EQ(out, std::string(list_sorting_texts::kNullArgument) + "\n" +
                       list_sorting_texts::kNullArgument + "\n");
    EXPECT_EQ(err, "");
}

TEST(SortNatural, SortsRandomValuesKeepingEveryPointer)
{
    TestList list;
    for (const std::string &s : random_strings(2000, 5, 23))
        list.push(s.c_str());
    std::vector<char *> before = list_values(list.get());
    Strings expected = strings(list.get());
    std::sort(expected.begin(), expected.end());

    List_merge_sort(list.get(), compare_strings);

    EXPECT_EQ(strings(list.get()), expected);
    std::vector<char *> after = list_values(list.get());
    // This sort may exchange ties, so the pointers are compared as a set and not in sequence. The
    // texts have already been checked for order.
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, before);
    EXPECT_EQ(list_link_fault(list.get()), "");
}

// ------------------------------------------------------------------ merge2

using Aux = char[LIST_MERGE_SLOT];

TEST(SortMerge2, ReportsNullAndEmptyLists)
{
    // One slot for each list position up to hi, here 0 and 1. The numbers passed after the slots
    // are how many there are, the bytes in each, then lo, mid and hi.
    Aux aux[2];
    auto [out, err] = capture_output(
        [&] { merge2(nullptr, aux, 2, 6, 0, 0, 1, compare_strings); });
    EXPECT_EQ(out, std::string(list_sorting_texts::kMerge2NullList) + "\n");
    EXPECT_EQ(err, "");

    TestList empty;
    std::tie(out, err) = capture_output(
        [&] { merge2(empty.get(), aux, 2, 6, 0, 0, 1, compare_strings); });
    EXPECT_EQ(out, std::string(list_sorting_texts::kMerge2EmptyList) + "\n");
    EXPECT_EQ(err, "");
}

TEST(SortMerge2, TiesTakeTheLeftStretch)
{
    TestList list{"a1", "b1", "a2", "b2"};
    Aux aux[4];
    // Positions 0..1 are the left stretch, a1 b1, and 2..3 the right one, a2 b2. On a tie the left
    // value goes first, the opposite of Merge, and this keeps equal values in their first order.
    merge2(list.get(), aux, 4, 6, 0, 1, 3, cmp_first_char);
    EXPECT_EQ(strings(list.get()), (Strings{"a1", "a2", "b1", "b2"}));
}

TEST(SortMerge2, FindsItsPositionsFromTheFirstNode)
{
    TestList list{"z", "b", "d", "a", "c", "y"};
    std::vector<char *> values = list_values(list.get());
    std::vector<ListNode *> before = nodes(list.get());
    Aux aux[6];
    // cppcheck-suppress constVariable ; strcpy writes through slot
    for (Aux &slot : aux)
        std::strcpy(slot, "#");

    // lo 1, mid 2 and hi 4 make b d the left stretch and a c the right one. The z in front and the
    // y behind are out of order on purpose or by position alone, and must stay where they are.
    merge2(list.get(), aux, 6, 6, 1, 2, 4, compare_strings);

    EXPECT_EQ(strings(list.get()), (Strings{"z", "a", "b", "c", "d", "y"}));
    // The texts changed but the pointers did not: merge2 copies the merged contents back into the
    // buffers that the nodes already point to.
    EXPECT_EQ(list_values(list.get()), values);
    EXPECT_EQ(nodes(list.get()), before);
    // Slots are indexed by list position; those outside lo..hi stay.
    EXPECT_STREQ(aux[0], "#");
    EXPECT_STREQ(aux[5], "#");
}

TEST(SortMerge2, StretchCutOffByTheEndOfTheListEndsThere)
{
    TestList list{"b", "c", "a"};
    Aux aux[11];
    // hi is 10 but the list ends at position 2, so the right stretch 2..10 holds just a. The slots
    // are still sized for hi.
    merge2(list.get(), aux, 11, 6, 0, 1, 10, compare_strings);
    EXPECT_EQ(strings(list.get()), (Strings{"a", "b", "c"}));

    // A mid past the end: one stretch only, already in order.
    merge2(list.get(), aux, 11, 6, 0, 7, 10, compare_strings);
    EXPECT_EQ(strings(list.get()), (Strings{"a", "b", "c"}));
}

TEST(SortMerge2, RefusesWhatDoesNotFitAndChangesNothing)
{
    struct Refusal {
        std::vector<const char *> values;
        int lo, mid, hi;
        std::string line;
    };
    // The three reasons are a text of seven characters, a null value inside the range, and a
    // negative lo. Each has its own line.
    const Refusal refusals[] = {
        {{"b", "toolong", "a"},
         0,
         0,
         2,
         std::string(list_sorting_texts::kMerge2TooLong) + "\n"},
        {{"b", "a", nullptr},
         0,
         0,
         2,
         std::string(list_sorting_texts::kMerge2NullValue) + "\n"},
        {{"b", "a"},
         -1,
         0,
         1,
         std::string(list_sorting_texts::kMerge2NegativeLo) + "\n"},
    };
    for (const Refusal &r : refusals) {
        TestList list;
        // List_push yields no value, so the helper's result is cast to void to give both branches
        // of the conditional the same type.
        for (const char *v : r.values)
            v ? (void)list.push(v) : List_push(list.get(), nullptr);
        Strings before = strings(list.get());
        Aux aux[3];
        auto [out, err] = capture_output([&] {
            merge2(list.get(), aux, 3, 6, r.lo, r.mid, r.hi, compare_strings);
        });
        EXPECT_EQ(out, r.line);
        EXPECT_EQ(err, "");
        // The texts are compared because merge2 works by overwriting them. A refusal that came
        // after copying had begun would show here as a changed or doubled value.
        EXPECT_EQ(strings(list.get()), before);
    }

    // A long value outside the range is not looked at.
    TestList list{"b", "a", "toolong"};
    Aux aux[2];
    // The range 0..1 needs two slots, and the long text stands at position 2, so neither its
    // length nor its place matters.
    merge2(list.get(), aux, 2, 6, 0, 0, 1, compare_strings);
    EXPECT_EQ(strings(list.get()), (Strings{"a", "b", "toolong"}));
}

// --------------------------------------------------------- List_merge_sort2

TEST(SortBottomUp, CopiesContentsAndLeavesNodesAndPointers)
{
    // The lengths differ on purpose. The last buffer starts with b and ends with dd, so a value's
    // buffer needs room for longer texts than its own.
    TestList list{"dd", "a", "ccc", "b"};
    std::vector<char *> values = list_values(list.get());
    std::vector<ListNode *> before = nodes(list.get());
    List *result = nullptr;
    auto [out, err] = capture_output(
        [&] { result = List_merge_sort2(list.get(), compare_strings); });
    EXPECT_EQ(result, list.get());
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "");
    EXPECT_EQ(strings(list.get()), (Strings{"a", "b", "ccc", "dd"}));
    // Anyone holding one of these pointers sees another text through it after the sort, whereas
    // the bubble sort moves the pointers and leaves the texts alone.
    EXPECT_EQ(list_values(list.get()), values);
    EXPECT_EQ(nodes(list.get()), before);
    EXPECT_EQ(list_link_fault(list.get()), "");
}

TEST(SortBottomUp, ShortAndNullLists)
{
    TestList one{"toolong"}; // a single value is never looked at
    EXPECT_EQ(List_merge_sort2(one.get(), compare_strings), one.get());
    EXPECT_EQ(strings(one.get()), Strings{"toolong"});

    TestList empty;
    EXPECT_EQ(List_merge_sort2(empty.get(), compare_strings), empty.get());

    // A null list comes back as null without a word, unlike in the natural merge sort, which
    // writes two lines.
    auto [out, err] = capture_output(
        [] { EXPECT_EQ(List_merge_sort2(nullptr, compare_strings), nullptr); });
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "");
}

TEST(SortBottomUp, RefusesValuesThatDoNotFitASlot)
{
    struct Refusal {
        std::vector<const char *> values;
        std::string line;
    };
    // In both rows the offending value stands behind b, a, which are out of order. A sort that
    // checked values only as it reached them would already have exchanged those two.
    const Refusal refusals[] = {
        {{"b", "a", "sixsix", "c"},
         std::string(list_sorting_texts::kSort2TooLong) + "\n"},
        {{"b", "a", nullptr},
         std::string(list_sorting_texts::kSort2NullValue) + "\n"},
    };
    for (const Refusal &r : refusals) {
        TestList list;
        for (const char *v : r.values)
            v ? (void)list.push(v) : List_push(list.get(), nullptr);
        Strings before = strings(list.get());
        List *result = nullptr;
        auto [out, err] = capture_output(
            [&] { result = List_merge_sort2(list.get(), compare_strings); });
        // The list is returned on a refusal too, so the printed line is what tells it from a
        // finished sort.
        EXPECT_EQ(result, list.get());
        EXPECT_EQ(out, r.line);
        EXPECT_EQ(err, "");
        EXPECT_EQ(strings(list.get()), before);
    }

    // Five characters fit exactly.
    TestList list{"five5", "abcde"};
    EXPECT_EQ(List_merge_sort2(list.get(), compare_strings), list.get());
    EXPECT_EQ(strings(list.get()), (Strings{"abcde", "five5"}));
}

bool by_first_two(const std::string &x, const std::string &y)
{
    // strncmp stops at a terminator, so shorter strings are fine: a comes before ab, while ab and
    // abc tie.
    return std::strncmp(x.c_str(), y.c_str(), 2) < 0;
}

// Must order values as by_first_two does, or the reference sort and the sort under test would
// disagree about which values are ties.
int cmp_first_two(const void *a, const void *b)
{
    return std::strncmp(static_cast<const char *>(a),
                        static_cast<const char *>(b), 2);
}

TEST(SortBottomUp, MatchesStableSortOnRandomValues)
{
    // Lengths that are not powers of two leave short last stretches.
    for (size_t count : {2u, 3u, 7u, 1000u, 3001u}) {
        TestList list;
        Strings expected =
            random_strings(count, 5, 37 + (unsigned)count, "abc");
        // The list is filled before the reference is sorted, so both start from the same order,
        // which a comparison of ties depends on.
        for (const std::string &s : expected)
            list.push(s.c_str());
        std::vector<char *> values = list_values(list.get());
        std::stable_sort(expected.begin(), expected.end(), by_first_two);

        List_merge_sort2(list.get(), cmp_first_two);

        // Comparing two characters only, the full strings show the ties.
        EXPECT_EQ(strings(list.get()), expected) << count << " values";
        // The order of ties has to be read from the texts, since the pointers stay with their
        // nodes whatever the sort does.
        EXPECT_EQ(list_values(list.get()), values);
    }
}

// The sort runs on a thread with a 1 MiB stack: 400000 values would need
// 2.4 MB of automatic storage for the slots, which would crash it.
TEST(SortBottomUp, LongListSortsOnASmallStack)
{
    constexpr size_t count = 400000;
    TestList list;
    Strings expected = random_strings(count, 5, 41, "abcdefghij");
    for (const std::string &s : expected)
        list.push(s.c_str());
    // compare_strings looks at whole texts, so equal values cannot be told apart and a plain sort
    // is enough as the reference.
    std::sort(expected.begin(), expected.end());

    struct Job {
        // cppcheck-suppress unusedStructMember ; read by the thread
        List *list;
        // Written by the thread and read here only after the join.
        List *result;
    } job{list.get(), nullptr};
    pthread_attr_t attr;
    pthread_t thread;
    ASSERT_EQ(pthread_attr_init(&attr), 0);
    // 1 << 20 is 1048576 bytes, less than half of the 400000 * 6 = 2400000 that the slots take.
    ASSERT_EQ(pthread_attr_setstacksize(&attr, 1 << 20), 0);
    ASSERT_EQ(pthread_create(
                  &thread, &attr,
                  [](void *arg) -> void * {
                      // The thread function captures nothing, as pthread_create needs a plain
                      // function pointer, so the list and the result both travel through the job.
                      Job *j = static_cast<Job *>(arg);
                      j->result = List_merge_sort2(j->list, compare_strings);
                      return nullptr;
                  },
                  &job),
              0);
    // The join has to come before any look at the job or the list: the thread writes to both, and
    // the job lives on this function's stack.
    ASSERT_EQ(pthread_join(thread, nullptr), 0);
    pthread_attr_destroy(&attr);

    EXPECT_EQ(job.result, list.get());
    EXPECT_EQ(list->count, (int)count);
    EXPECT_EQ(strings(list.get()), expected);
    EXPECT_EQ(list_link_fault(list.get()), "");
}

} // namespace
