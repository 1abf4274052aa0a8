// SPDX-License-Identifier: MIT
// The natural merge sort against a model of its passes that moves one value
// at a time (shift from the front, push at the back): on random lists the
// comparator must see the same arguments in the same order, and the nodes
// must end in the model's order, each still holding its own value.
#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "capture.h"
#include "sorting_support.h"
#include "sorting_texts.h"
#include "vesk/list_sorting.h"

using namespace sorting_test;
using vesk_test::capture_output;

namespace {

using Pair = std::pair<const void *, const void *>;
using Values = std::deque<char *>;

std::vector<Pair> seen;

int cmp_seen(const void *a, const void *b)
{
    seen.emplace_back(a, b);
    return compare_strings(a, b);
}

// One value at a time: runs dealt alternately, a run ending where a value
// compares greater than the next.
void model_split(Values &list, Values &list1, Values &list2,
                 std::vector<Pair> &calls)
{
    if (list.empty())
        return;
    char *pre = list.front();
    list.pop_front();
    list1.push_back(pre);
    bool first = true;
    while (!list.empty()) {
        char *cur = list.front();
        list.pop_front();
        calls.emplace_back(pre, cur);
        if (compare_strings(pre, cur) > 0)
            first = !first;
        (first ? list1 : list2).push_back(cur);
        pre = cur;
    }
}

// Head against head, ties from list2; the rest follows.  Returns 1 when a
// comparison was made.
int model_merge(Values &list, Values &list1, Values &list2,
                std::vector<Pair> &calls)
{
    int merged = 0;
    while (!list1.empty() && !list2.empty()) {
        merged = 1;
        calls.emplace_back(list1.front(), list2.front());
        Values &from =
            compare_strings(list1.front(), list2.front()) < 0 ? list1 : list2;
        list.push_back(from.front());
        from.pop_front();
    }
    // The rest of whichever is left, one value at a time; list1 and list2
    // may be one deque, or one of them list itself when it is empty.
    Values &rest = list1.empty() ? list2 : list1;
    while (!rest.empty()) {
        list.push_back(rest.front());
        rest.pop_front();
    }
    return merged;
}

struct ListShape {
    const char *name;
    int count;
    int letters; // alphabet size: 2 gives many equal values
    int max_len; // value lengths 1 .. max_len
    int presort; // 0 random, 1 ascending with a few swaps, -1 descending
};

void PrintTo(const ListShape &s, std::ostream *os)
{
    *os << s.name;
}

std::vector<std::string> make_values(const ListShape &s, unsigned seed)
{
    std::mt19937 gen(seed);
    std::uniform_int_distribution<int> letter(0, s.letters - 1);
    std::uniform_int_distribution<int> length(1, s.max_len);
    std::vector<std::string> out(static_cast<size_t>(s.count));
    for (std::string &v : out) {
        int len = length(gen);
        for (int k = 0; k < len; k++)
            v.push_back(static_cast<char>('a' + letter(gen)));
    }
    if (s.presort > 0) {
        std::sort(out.begin(), out.end());
        std::uniform_int_distribution<int> pos(0, s.count - 1);
        for (int k = 0; k < s.count / 20 + 1; k++)
            std::swap(out[pos(gen)], out[pos(gen)]);
    } else if (s.presort < 0) {
        std::sort(out.rbegin(), out.rend());
    }
    return out;
}

Values to_values(const std::vector<char *> &v)
{
    return Values(v.begin(), v.end());
}

class MergeSequence : public ::testing::TestWithParam<ListShape> {};

TEST_P(MergeSequence, SortMatchesTheOneValueAtATimeModel)
{
    for (unsigned seed : {1u, 2u, 3u}) {
        TestList list;
        for (const std::string &v : make_values(GetParam(), seed))
            list.push(v.c_str());
        std::map<ListNode *, char *> held;
        for (ListNode *node : nodes(list.get()))
            held[node] = node->value;

        Values model = to_values(list_values(list.get()));
        std::vector<Pair> expected;
        Values list1, list2;
        do {
            model_split(model, list1, list2, expected);
        } while (model_merge(model, list1, list2, expected) == 1);

        seen.clear();
        auto [out, err] =
            capture_output([&] { List_merge_sort(list.get(), cmp_seen); });

        EXPECT_EQ(out, "");
        EXPECT_EQ(err, "");
        ASSERT_EQ(seen.size(), expected.size()) << "seed " << seed;
        EXPECT_EQ(seen, expected) << "seed " << seed;
        EXPECT_EQ(list_values(list.get()),
                  std::vector<char *>(model.begin(), model.end()))
            << "seed " << seed;
        EXPECT_EQ(list_link_fault(list.get()), "");
        for (ListNode *node : nodes(list.get()))
            EXPECT_EQ(node->value, held.at(node));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sort, MergeSequence,
    ::testing::Values(ListShape{"Empty", 0, 26, 5, 0},
                      ListShape{"One", 1, 26, 5, 0},
                      ListShape{"Two", 2, 2, 1, 0},
                      ListShape{"SmallManyTies", 9, 2, 2, 0},
                      ListShape{"Random300", 300, 26, 5, 0},
                      ListShape{"RandomManyTies", 500, 2, 3, 0},
                      ListShape{"AlmostOrdered", 400, 26, 5, 1},
                      ListShape{"Descending", 200, 3, 3, -1}),
    [](const auto &info) { return std::string(info.param.name); });

// Merge onto a list that already holds values, and Split of a list whose
// dealing a null value ends, one step each against the model.
TEST(MergeSequenceSteps, MergeAppendsToAFilledListAndSplitStopsAtANull)
{
    for (unsigned seed : {7u, 8u, 9u}) {
        TestList target{"zz", "y"};
        TestList list1, list2;
        ListShape shape{"", 60, 3, 2, 0};
        for (const std::string &v : make_values(shape, seed))
            list1.push(v.c_str());
        for (const std::string &v : make_values(shape, seed + 100))
            list2.push(v.c_str());
        // Unordered inputs: the head-against-head rule does not depend on
        // the lists being runs.
        Values model = to_values(list_values(target.get()));
        Values m1 = to_values(list_values(list1.get()));
        Values m2 = to_values(list_values(list2.get()));
        std::vector<Pair> expected;
        model_merge(model, m1, m2, expected);

        seen.clear();
        int result = 0;
        auto [out, err] = capture_output([&] {
            result = Merge(target.get(), list1.get(), list2.get(), cmp_seen);
        });
        EXPECT_EQ(result, 1);
        EXPECT_EQ(out, std::string(list_sorting_texts::kTargetFilled) + "\n");
        EXPECT_EQ(seen, expected) << "seed " << seed;
        EXPECT_EQ(list_values(target.get()),
                  std::vector<char *>(model.begin(), model.end()));
        EXPECT_EQ(list_link_fault(target.get()), "");
        EXPECT_EQ(list_link_fault(list1.get()), "");
        EXPECT_EQ(list_link_fault(list2.get()), "");
        EXPECT_EQ(list1->count + list2->count, 0);

        // Split of target with a null value at a random position.
        std::vector<char *> all = list_values(target.get());
        size_t cut = 1 + seed % (all.size() - 1);
        ListNode *node = target->first;
        for (size_t k = 0; k < cut; k++)
            node = node->next;
        char *saved = node->value;
        node->value = nullptr;
        Values whole(all.begin(),
                     all.begin() + static_cast<std::ptrdiff_t>(cut));
        Values s1, s2;
        expected.clear();
        model_split(whole, s1, s2, expected);
        TestList out1, out2;
        seen.clear();
        EXPECT_EQ(Split(target.get(), out1.get(), out2.get(), cmp_seen), 0);
        EXPECT_EQ(seen, expected) << "seed " << seed;
        EXPECT_EQ(list_values(out1.get()),
                  std::vector<char *>(s1.begin(), s1.end()));
        EXPECT_EQ(list_values(out2.get()),
                  std::vector<char *>(s2.begin(), s2.end()));
        EXPECT_EQ(target->first, node);
        EXPECT_EQ(target->count, static_cast<int>(all.size() - cut));
        EXPECT_EQ(list_link_fault(target.get()), "");
        EXPECT_EQ(list_link_fault(out1.get()), "");
        EXPECT_EQ(list_link_fault(out2.get()), "");
        node->value = saved;
    }
}

// Calls that pass one list in two or three places.  The model runs on
// deques shared the same way, so it shows what moving one value at a time
// gives; a list merged into itself is refused instead (the model would move
// its head to its own end for ever).
struct AliasCase {
    const char *name;
    bool merge;             // Merge, else Split
    int list, list1, list2; // which of lists 0, 1, 2 goes in each place
    std::vector<int> sizes; // values each of the three starts with
    int result;
    std::string out;
    int null_at = -1; // a null value at this position of list 0
};

void PrintTo(const AliasCase &c, std::ostream *os)
{
    *os << c.name;
}

class AliasedLists : public ::testing::TestWithParam<AliasCase> {};

TEST_P(AliasedLists, GiveWhatOneValueAtATimeGivesOrAreRefused)
{
    const AliasCase &c = GetParam();
    std::array<TestList, 3> lists;
    std::array<Values, 3> model;
    for (int k = 0; k < 3; k++) {
        ListShape shape{"", c.sizes[k], 3, 2, 0};
        for (const std::string &v : make_values(shape, 40u + k))
            lists[k].push(v.c_str());
    }
    if (c.null_at >= 0)
        vesk_test::node_at(lists[0].get(), c.null_at)->value = nullptr;
    for (int k = 0; k < 3; k++)
        model[k] = to_values(list_values(lists[k].get()));

    std::vector<Pair> expected;
    if (c.result != -1) {
        Values &ml = model[c.list], &m1 = model[c.list1], &m2 = model[c.list2];
        if (c.merge) {
            EXPECT_EQ(model_merge(ml, m1, m2, expected), c.result);
        } else {
            // The dealing ends at a null value, which stays with the rest.
            Values tail;
            if (c.null_at >= 0) {
                tail.assign(ml.begin() + c.null_at, ml.end());
                ml.erase(ml.begin() + c.null_at, ml.end());
            }
            model_split(ml, m1, m2, expected);
            ml = tail;
        }
    }

    seen.clear();
    int result = 0;
    auto [out, err] = capture_output([&] {
        List *l[3] = {lists[0].get(), lists[1].get(), lists[2].get()};
        result = c.merge ? Merge(l[c.list], l[c.list1], l[c.list2], cmp_seen)
                         : Split(l[c.list], l[c.list1], l[c.list2], cmp_seen);
    });
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(out, c.out);
    EXPECT_EQ(err, "");
    // Merging one list given twice compares its head with itself, and the
    // same node moves whichever wins: those comparisons tell nothing.
    if (!(c.merge && c.list1 == c.list2 && c.result == 1)) {
        EXPECT_EQ(seen, expected);
    }
    for (int k = 0; k < 3; k++) {
        SCOPED_TRACE("list " + std::to_string(k));
        ASSERT_EQ(list_link_fault(lists[k].get()), "");
        EXPECT_EQ(list_values(lists[k].get()),
                  std::vector<char *>(model[k].begin(), model[k].end()));
    }
}

const std::string kNotEmpty =
    std::string(list_sorting_texts::kTargetFilled) + "\n";
const std::string kFilled =
    std::string(list_sorting_texts::kWorkListFilled) + "\n";
const std::string kItself =
    std::string(list_sorting_texts::kTargetIsASource) + "\n";

INSTANTIATE_TEST_SUITE_P(
    Sort, AliasedLists,
    ::testing::Values(
        AliasCase{"SplitOntoOneList", false, 0, 1, 1, {12, 0, 0}, 0, ""},
        AliasCase{"SplitStopsAtANull", false, 0, 1, 1, {12, 0, 0}, 0, "", 7},
        AliasCase{"SplitEmptyOntoOneList", false, 0, 1, 1, {0, 0, 0}, 0, ""},
        AliasCase{"SplitEmptyListIntoItself", false, 0, 0, 0, {0, 0, 0}, 0, ""},
        AliasCase{
            "SplitListAsItsList1", false, 0, 0, 1, {5, 0, 0}, -1, kFilled},
        AliasCase{
            "SplitListAsItsList2", false, 0, 1, 0, {5, 0, 0}, -1, kFilled},
        AliasCase{
            "SplitListIntoItself", false, 0, 0, 0, {5, 0, 0}, -1, kFilled},
        AliasCase{"MergeOneListTwice", true, 0, 1, 1, {0, 12, 0}, 1, ""},
        AliasCase{
            "MergeTwiceOntoFilled", true, 0, 1, 1, {3, 12, 0}, 1, kNotEmpty},
        AliasCase{
            "MergeOneEmptyListTwice", true, 0, 1, 1, {3, 0, 0}, 0, kNotEmpty},
        AliasCase{"MergeEmptyListAsList1", true, 0, 0, 1, {0, 0, 5}, 0, ""},
        AliasCase{"MergeEmptyListAsList2", true, 0, 1, 0, {0, 5, 0}, 0, ""},
        AliasCase{"MergeEmptyListIntoItself", true, 0, 0, 0, {0, 0, 0}, 0, ""},
        AliasCase{"MergeListAsList1", true, 0, 0, 1, {4, 0, 5}, -1, kItself},
        AliasCase{"MergeListAsList2", true, 0, 1, 0, {4, 5, 0}, -1, kItself},
        AliasCase{
            "MergeListIntoItself", true, 0, 0, 0, {4, 0, 0}, -1, kItself}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
