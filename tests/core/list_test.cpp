// SPDX-License-Identifier: MIT
// The doubly linked list: every operation with its links checked both ways,
// its reports on standard error (errno after each) and its lines on
// standard output.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "capture.h"
#include "containers.h"
#include "core_texts.h"
#include "list_check.h"
#include "report_match.h"
#include "vesk/list.h"

using vesk_test::capture_output;
using vesk_test::error_report;
using vesk_test::node_at;
using vesk_test::Owned;

namespace {

// Reports raised by the list functions name the library source, unlike those raised by macros in a
// test file.
const char *const kBody = "src/vesk/list.cpp";
const int kStale = EDOM; // errno before an operation

// One array, so the address of each string rises with its index; MergeByHeadAddress depends on
// that. The strings are static and must not reach free.
char g_values[8][4] = {"a", "b", "c", "d", "e", "f", "g", "h"};
// Valid for 0 to 7, unchecked. The tests compare these pointers, not the text behind them, so a
// list that copied its values would fail.
char *v(int i)
{
    return g_values[i];
}

using Values = std::vector<char *>;

// The values first to last, after checking every invariant of a well-formed
// list (list_check.h): count matches the chain both ways, the ends are null
// exactly when it is empty, and each successor points back.
testing::AssertionResult well_formed(const List *list, Values *values = nullptr)
{
    // An empty string means that the links are sound; otherwise it describes the first thing wrong
    // and becomes the failure message.
    const std::string fault = vesk_test::list_link_fault(list);
    if (!fault.empty())
        return testing::AssertionFailure() << fault;
    // Values are read after the link check has passed, so a broken chain is not walked for them.
    if (values)
        *values = vesk_test::list_values(list);
    return testing::AssertionSuccess();
}

// A broken list is recorded as a failure without ending the test, and the result is then empty.
Values contents(const List *list)
{
    Values values;
    EXPECT_TRUE(well_formed(list, &values));
    return values;
}

// Pushes in order, so the first value ends up at the front. The caller owns the list; the values
// stay with whoever supplied them.
List *make_list(const Values &values)
{
    List *list = List_create();
    for (char *value : values)
        List_push(list, value);
    return list;
}

} // namespace

TEST(CoreList, NewListIsEmptyAndPrintsSo)
{
    Owned<List> list(List_create());
    ASSERT_NE(list.get(), nullptr);
    EXPECT_EQ(list->count, 0);
    EXPECT_EQ(list->first, nullptr);
    EXPECT_EQ(list->last, nullptr);
    EXPECT_EQ(List_count(list.get()), 0);
    auto [out, err] = capture_output([&] { List_print(list.get()); });
    EXPECT_EQ(out, std::string(list_texts::kEmptyPrint) + "\n");
    EXPECT_EQ(err, "");
}

TEST(CoreList, PushPopShiftUnshiftOrders)
{
    Owned<List> list(make_list({v(0), v(1), v(2)}));
    EXPECT_EQ(contents(list.get()), (Values{v(0), v(1), v(2)}));
    EXPECT_EQ(List_count(list.get()), 3);
    Values popped;
    // The links are checked after every pop, so the step to one node and the step to an empty list
    // are both covered.
    for (int i = 0; i < 3; i++) {
        popped.push_back(List_pop(list.get()));
        EXPECT_TRUE(well_formed(list.get()));
    }
    EXPECT_EQ(popped, (Values{v(2), v(1), v(0)}));

    // Empty: null, silently, and the list stays usable.
    char *extra_pop = v(7), *extra_shift = v(7);
    auto [out, err] = capture_output([&] {
        extra_pop = List_pop(list.get());
        extra_shift = List_shift(list.get());
    });
    EXPECT_EQ(extra_pop, nullptr);
    EXPECT_EQ(extra_shift, nullptr);
    EXPECT_EQ(out + err, "");

    // Refills the list that was just emptied, which fails if the last pop left a stale end
    // pointer.
    for (int i = 0; i < 3; i++)
        List_push(list.get(), v(i));
    Values shifted;
    for (int i = 0; i < 3; i++) {
        shifted.push_back(List_shift(list.get()));
        EXPECT_TRUE(well_formed(list.get()));
    }
    EXPECT_EQ(shifted, (Values{v(0), v(1), v(2)}));

    // Each value goes in front of the one before, so 0, 1, 2 reads back as 2, 1, 0.
    for (int i = 0; i < 3; i++)
        List_unshift(list.get(), v(i));
    EXPECT_EQ(contents(list.get()), (Values{v(2), v(1), v(0)}));
    // One value at each end of a filled list: 3 goes behind the 0 and 4 in front of the 2.
    List_push(list.get(), v(3));
    List_unshift(list.get(), v(4));
    EXPECT_EQ(contents(list.get()), (Values{v(4), v(2), v(1), v(0), v(3)}));
}

TEST(CoreList, RemoveRelinksNeighbours)
{
    struct Case {
        int index;
        Values left;
    };
    // Covers the first node, two inner nodes and the last, since each end needs its own relinking.
    for (Case c : {Case{0, {v(1), v(2), v(3)}}, Case{1, {v(0), v(2), v(3)}},
                   Case{2, {v(0), v(1), v(3)}}, Case{3, {v(0), v(1), v(2)}}}) {
        SCOPED_TRACE(c.index);
        Owned<List> list(make_list({v(0), v(1), v(2), v(3)}));
        // Removal hands the value back to the caller and releases just the node.
        EXPECT_EQ(List_remove(list.get(), node_at(list.get(), c.index)),
                  v(c.index));
        EXPECT_EQ(contents(list.get()), c.left);
    }
    // The only node is first and last at once, so both ends must become null.
    Owned<List> single(make_list({v(0)}));
    EXPECT_EQ(List_remove(single.get(), single->first), v(0));
    EXPECT_EQ(contents(single.get()), Values{});
}

// The reports of a null or empty list, with errno cleared after each, and
// the failure result.
TEST(CoreList, ReportsOfMisuse)
{
    // messages lists the expected reports in order. Functions without a result have nothing to
    // compare, so their op simply returns true.
    struct Case {
        const char *name;
        std::vector<const char *> messages;
        std::function<bool(List *empty)>
            op; // true when the failure result came back
    };
    const std::vector<Case> cases = {
        {"destroy null",
         {list_texts::kNullList},
         [](List *) {
             List_destroy(nullptr);
             return true;
         }},
        {"clear null",
         {list_texts::kNullList},
         [](List *) {
             List_clear(nullptr);
             return true;
         }},
        {"clear_destroy null",
         {list_texts::kNullList, list_texts::kNullList},
         [](List *) {
             // One call gives two reports, one from each of its two steps. The second shows "None"
             // because the first cleared errno.
             List_clear_destroy(nullptr);
             return true;
         }},
        {"push null",
         {list_texts::kNullList},
         [](List *) {
             List_push(nullptr, v(0));
             return true;
         }},
        {"unshift null",
         {list_texts::kNullList},
         [](List *) {
             List_unshift(nullptr, v(0));
             return true;
         }},
        {"count null",
         {list_texts::kNullList},
         [](List *) {
             return List_count(nullptr) == 0;
         }},
        {"pop null",
         {list_texts::kNullList},
         [](List *) {
             return List_pop(nullptr) == nullptr;
         }},
        {"shift null",
         {list_texts::kNullList},
         [](List *) {
             return List_shift(nullptr) == nullptr;
         }},
        {"remove from null",
         {list_texts::kNullList},
         [](List *) {
             return List_remove(nullptr, nullptr) == nullptr;
         }},
        {"remove from empty",
         {list_texts::kRemoveFromEmpty},
         [](List *empty) {
             // The node is null as well, but the report is the one for an empty list, so emptiness
             // is tested first.
             return List_remove(empty, nullptr) == nullptr;
         }},
        {"split null",
         {list_texts::kSplitNull},
         [](List *) {
             return List_split(nullptr) == nullptr;
         }},
        {"split empty",
         {list_texts::kSplitShort},
         [](List *empty) {
             // An empty list gets the same message as a list of one value, tested further down.
             return List_split(empty) == nullptr;
         }},
        {"merge null",
         {list_texts::kMergeNull},
         [](List *empty) {
             return List_merge(empty, nullptr) == nullptr;
         }},
        {"merge null first",
         {list_texts::kMergeNull},
         [](List *empty) {
             return List_merge(nullptr, empty) == nullptr;
         }},
        {"merge empty",
         {list_texts::kMergeEmpty},
         [](List *empty) {
             // The same empty list is passed twice; the refusal comes before anything is moved.
             return List_merge(empty, empty) == nullptr;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Owned<List> empty(List_create());
        // Set so that an op that did not run would count as a failure.
        bool failed = false;
        int errno_after = -1;
        auto [out, err] = capture_output([&] {
            errno = kStale;
            failed = c.op(empty.get());
            // Taken inside the capture so that nothing else can touch errno first.
            errno_after = errno;
        });
        std::vector<vesk_test::Report> expected;
        // The first report carries the errno set before the call, and every later one "None". For
        // clear_destroy this gives EDOM's text, then "None".
        std::string errno_str = std::strerror(kStale);
        for (const char *m : c.messages) {
            expected.push_back(error_report(kBody, errno_str, m));
            errno_str = "None";
        }
        EXPECT_TRUE(failed);
        EXPECT_REPORTS(err, expected);
        EXPECT_EQ(out, "");
        // A report leaves errno at zero, not at its earlier value.
        EXPECT_EQ(errno_after, 0);
        // The refused calls must not have changed the list they were given.
        EXPECT_EQ(contents(empty.get()), Values{});
    }
}

TEST(CoreList, RemoveOfANullNodeAndOfOneValueLists)
{
    // The list holds values here, so the null node is what gets reported, not an empty list.
    Owned<List> list(make_list({v(0), v(1)}));
    char *result = v(7);
    auto [out, err] = capture_output([&] {
        errno = kStale;
        result = List_remove(list.get(), nullptr);
    });
    EXPECT_EQ(result, nullptr);
    EXPECT_REPORTS(err, {error_report(kBody, std::strerror(kStale),
                                      list_texts::kRemoveNullNode)});
    EXPECT_EQ(errno, 0);
    EXPECT_EQ(contents(list.get()), (Values{v(0), v(1)}));

    // Splitting one value is refused and leaves it where it is.
    Owned<List> one(make_list({v(0)}));
    // An invalid non-null marker that is never dereferenced; it shows that the null came from the
    // call.
    List *made = reinterpret_cast<List *>(1);
    auto [out1, err1] = capture_output([&] { made = List_split(one.get()); });
    EXPECT_EQ(made, nullptr);
    // The misuse above left errno at zero, so this report and the next show "None".
    EXPECT_REPORTS(err1,
                   {error_report(kBody, "None", list_texts::kSplitShort)});
    EXPECT_EQ(contents(one.get()), Values{v(0)});

    // Merging a one-value list with an empty one is refused; both untouched.
    Owned<List> empty(List_create());
    made = reinterpret_cast<List *>(1);
    auto [out2, err2] =
        capture_output([&] { made = List_merge(one.get(), empty.get()); });
    EXPECT_EQ(made, nullptr);
    EXPECT_REPORTS(err2,
                   {error_report(kBody, "None", list_texts::kMergeEmpty)});
    EXPECT_EQ(contents(one.get()), Values{v(0)});
    EXPECT_EQ(contents(empty.get()), Values{});
}

// Links that contradict the ends are reported after the end has moved; the
// node is neither freed nor uncounted.
TEST(CoreList, RemoveFromAListWithBrokenLinks)
{
    // Nodes on the stack with null links. They also guard the rule above, because freeing one of
    // them would be an invalid free.
    ListNode a{}, b{};
    a.value = v(0);
    b.value = v(1);
    // The count and the ends claim two linked nodes, while a.next is null: removing the first
    // leaves no successor although b is still the last.
    List list{2, &a, &b}; // a->next is missing

    char *result = v(7);
    auto [out, err] = capture_output([&] { result = List_remove(&list, &a); });
    EXPECT_EQ(result, nullptr);
    EXPECT_REPORTS(err,
                   {error_report(kBody, "None", list_texts::kBrokenFirst)});
    EXPECT_EQ(list.count, 2);
    EXPECT_EQ(errno, 0);

    // A fresh header over the same nodes, because the call above has already moved the first end
    // of the other one.
    List tail{2, &a, &b}; // b->prev is missing
    auto [out2, err2] =
        capture_output([&] { result = List_remove(&tail, &b); });
    EXPECT_EQ(result, nullptr);
    EXPECT_REPORTS(err2,
                   {error_report(kBody, "None", list_texts::kBrokenLast)});
    EXPECT_EQ(tail.count, 2);
}

TEST(CoreList, InsertPrev)
{
    // A null node and a null value share this one line, and it goes to standard output, unlike the
    // reports of the other operations.
    const std::string null_line =
        std::string(list_texts::kInsertPrevNull) + "\n";
    struct Case {
        const char *name;
        Values before;
        int cur; // index of cur, -1 for null
        char *value;
        Values after;
        std::string out;
    };
    // The line is not always a refusal. A null cur on an empty list still inserts the value, and a
    // null value is still stored; a null cur on a filled list changes nothing.
    const std::vector<Case> cases = {
        {"before first", {v(0), v(1)}, 0, v(5), {v(5), v(0), v(1)}, ""},
        {"before middle",
         {v(0), v(1), v(2)},
         1,
         v(5),
         {v(0), v(5), v(1), v(2)},
         ""},
        {"before last",
         {v(0), v(1), v(2)},
         2,
         v(5),
         {v(0), v(1), v(5), v(2)},
         ""},
        {"null cur on empty", {}, -1, v(5), {v(5)}, null_line},
        {"null cur on non-empty", {v(0)}, -1, v(5), {v(0)}, null_line},
        {"null value",
         {v(0), v(1)},
         1,
         nullptr,
         {v(0), nullptr, v(1)},
         null_line},
        {"null value first", {v(0)}, 0, nullptr, {nullptr, v(0)}, null_line},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Owned<List> list(make_list(c.before));
        // node_at needs a real index, so -1 is turned into null before it is called.
        ListNode *cur = c.cur < 0 ? nullptr : node_at(list.get(), c.cur);
        auto [out, err] = capture_output([&] {
            errno = kStale;
            List_insert_prev(list.get(), cur, c.value);
        });
        EXPECT_EQ(out, c.out);
        EXPECT_EQ(err, "");
        // This path leaves errno as it was, whereas the reports checked in ReportsOfMisuse clear
        // it.
        EXPECT_EQ(errno, kStale);
        EXPECT_EQ(contents(list.get()), c.after);
    }

    // A null list gives the same line and must not be dereferenced.
    auto [out, err] =
        capture_output([] { List_insert_prev(nullptr, nullptr, v(0)); });
    EXPECT_EQ(out, null_line);
    EXPECT_EQ(err, "");
}

TEST(CoreList, ClearForgetsValuesAndValueFreeReleasesThem)
{
    // Owned values: freed by List_value_free, then the nodes by List_destroy.
    Owned<List> owned(List_create());
    for (int i = 0; i < 3; i++) {
        // Four bytes hold "own" and its terminator. Each node needs a block of its own, since
        // every value is freed separately.
        char *s = static_cast<char *>(malloc(4));
        // The analyzer does not see that a failed ASSERT_NE means s is null.
        ASSERT_NE(s, nullptr); // NOLINT(clang-analyzer-unix.Malloc)
        std::strcpy(s, "own");
        List_push(owned.get(), s);
    }
    auto [out, err] = capture_output([&] { List_value_free(owned.get()); });
    EXPECT_EQ(out + err, "");
    // The nodes stay and still point at the freed strings, so from here on the list may be
    // destroyed but its values must not be read.
    EXPECT_EQ(owned->count, 3);

    // After List_clear every value is null, so List_value_free frees nothing
    // (the literals would crash free).
    Owned<List> literals(make_list({v(0), v(1)}));
    List_clear(literals.get());
    // Clearing sets the values to null but keeps both nodes, so the length does not change.
    EXPECT_EQ(contents(literals.get()), (Values{nullptr, nullptr}));
    List_value_free(literals.get());

    // Held by a plain pointer because the call below releases the list itself; an owning handle
    // would release it a second time.
    List *again = make_list({v(0), v(1), v(2)});
    auto [out2, err2] = capture_output([&] { List_clear_destroy(again); });
    EXPECT_EQ(out2 + err2, "");

    // A null list gives a line on standard output and leaves errno alone.
    int errno_after = -1;
    auto [out3, err3] = capture_output([&] {
        errno = kStale;
        List_value_free(nullptr);
        errno_after = errno;
    });
    EXPECT_EQ(out3, std::string(list_texts::kValueFreeNull) + "\n");
    EXPECT_EQ(err3, "");
    EXPECT_EQ(errno_after, kStale);
}

// The new list takes the front half and the original keeps the rest. With an odd number the front
// gets the extra value: 5 splits into 3 and 2, and 3 into 2 and 1.
TEST(CoreList, SplitKeepsTheBackHalf)
{
    struct Case {
        int n;
        int front;
    };
    // Two is the smallest length that can be split; one value is refused in an earlier test.
    for (Case c : {Case{5, 3}, Case{4, 2}, Case{3, 2}, Case{2, 1}}) {
        SCOPED_TRACE(c.n);
        Values all;
        for (int i = 0; i < c.n; i++)
            all.push_back(v(i));
        Owned<List> list(make_list(all));
        Owned<List> front;
        auto [out, err] =
            capture_output([&] { front.reset(List_split(list.get())); });
        EXPECT_EQ(out + err, "");
        ASSERT_NE(front, nullptr);
        EXPECT_EQ(contents(front.get()),
                  Values(all.begin(), all.begin() + c.front));
        // The original must start at the first value the front did not take, so nothing is lost or
        // held twice.
        EXPECT_EQ(contents(list.get()),
                  Values(all.begin() + c.front, all.end()));
    }
}

TEST(CoreList, ReverseInPlace)
{
    Owned<List> list(make_list({v(0), v(1), v(2)}));
    // The same pointer comes back, so the result is not a second list to release.
    EXPECT_EQ(List_reverse(list.get()), list.get());
    EXPECT_EQ(contents(list.get()), (Values{v(2), v(1), v(0)}));
    // Works at the new back end: v(0) was first and is now last. A wrong last or prev pointer
    // would show up in the pop or in the push after it.
    EXPECT_EQ(List_pop(list.get()), v(0));
    List_push(list.get(), v(3));
    EXPECT_EQ(contents(list.get()), (Values{v(2), v(1), v(3)}));

    Owned<List> one(make_list({v(0)}));
    Owned<List> empty(List_create());
    // With one value or none there is nothing to swap, but the list itself is still returned,
    // without output.
    auto [out, err] = capture_output([&] {
        EXPECT_EQ(List_reverse(one.get()), one.get());
        EXPECT_EQ(List_reverse(empty.get()), empty.get());
    });
    EXPECT_EQ(out + err, "");
    EXPECT_EQ(contents(one.get()), Values{v(0)});
    EXPECT_EQ(contents(empty.get()), Values{});

    // Null in, null out, with a line on standard output and errno untouched. The marker start
    // value shows that the null was really returned.
    List *result = reinterpret_cast<List *>(1);
    auto [out2, err2] = capture_output([&] {
        errno = kStale;
        result = List_reverse(nullptr);
    });
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(out2, std::string(list_texts::kReverseNull) + "\n");
    EXPECT_EQ(err2, "");
    EXPECT_EQ(errno, kStale);
}

TEST(CoreList, CopySharesValuesButNotNodes)
{
    Owned<List> source(make_list({v(0), v(1), v(2)}));
    Owned<List> copy(List_copy(source.get()));
    ASSERT_NE(copy.get(), nullptr);
    EXPECT_NE(copy, source);
    EXPECT_EQ(contents(copy.get()), (Values{v(0), v(1), v(2)}));
    // Equal contents in different nodes: sharing nodes would let a change in one list damage the
    // other.
    EXPECT_NE(copy->first, source->first);
    // Reversing and shortening the copy must leave the source's order and length alone.
    List_reverse(copy.get());
    List_pop(copy.get());
    EXPECT_EQ(contents(source.get()), (Values{v(0), v(1), v(2)}));

    // An empty source gives a new empty list, so null stays reserved for a null source or a
    // failure.
    Owned<List> empty(List_create());
    Owned<List> empty_copy(List_copy(empty.get()));
    ASSERT_NE(empty_copy.get(), nullptr);
    EXPECT_NE(empty_copy, empty);
    EXPECT_EQ(contents(empty_copy.get()), Values{});

    // Unlike List_reverse, copying null says nothing on either stream.
    List *result = reinterpret_cast<List *>(1);
    auto [out, err] = capture_output([&] { result = List_copy(nullptr); });
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(out + err, "");
}

// While both lists hold values the head with the lower address moves
// (lista's on a tie); then the rest of lista, then the rest of listb.  The
// values are elements of one array, so their addresses are in index order.
TEST(CoreList, MergeByHeadAddress)
{
    struct Case {
        const char *name;
        Values a, b, merged;
    };
    // Merging does not sort. For the tie, v(2) of lista goes first, then its v(0), which lies
    // below listb's v(2); lista is then empty and v(2), v(1) follow. In "rest of lista" v(1) goes
    // first and 4, 5, 0 follow in their own order.
    const std::vector<Case> cases = {
        {"one and one", {v(1)}, {v(0)}, {v(0), v(1)}},
        {"interleaved",
         {v(0), v(3), v(4)},
         {v(1), v(2), v(5)},
         {v(0), v(1), v(2), v(3), v(4), v(5)}},
        {"tie goes to lista",
         {v(2), v(0)},
         {v(2), v(1)},
         {v(2), v(0), v(2), v(1)}},
        {"rest of lista", {v(4), v(5), v(0)}, {v(1)}, {v(1), v(4), v(5), v(0)}},
        {"rest of listb", {v(0)}, {v(6), v(2), v(1)}, {v(0), v(6), v(2), v(1)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Owned<List> a(make_list(c.a));
        Owned<List> b(make_list(c.b));
        Owned<List> merged;
        auto [out, err] =
            capture_output([&] { merged.reset(List_merge(a.get(), b.get())); });
        EXPECT_EQ(out + err, "");
        ASSERT_NE(merged, nullptr);
        EXPECT_EQ(contents(merged.get()), c.merged);
        // The values have moved into the merged list, so both inputs must be empty with their ends
        // reset.
        EXPECT_EQ(contents(a.get()), Values{});
        EXPECT_EQ(contents(b.get()), Values{});
        // The emptied inputs are still usable lists.
        List_push(a.get(), v(7));
        EXPECT_EQ(contents(a.get()), Values{v(7)});
    }
}

TEST(CoreList, PrintNumbersFromZero)
{
    // Writable arrays, because List_push takes a char pointer without const.
    char one[] = "one", two[] = "two";
    Owned<List> list(List_create());
    List_push(list.get(), one);
    List_push(list.get(), two);
    auto [out, err] = capture_output([&] { List_print(list.get()); });
    EXPECT_EQ(out,
              vesk_test::filled(list_texts::kPrintValue, {"0", "one"}) + "\n" +
                  vesk_test::filled(list_texts::kPrintValue, {"1", "two"}) +
                  "\n");
    EXPECT_EQ(err, "");

    // The text is the one other functions report for a null list, but here it goes to standard
    // output as a plain line.
    auto [out2, err2] = capture_output([] { List_print(nullptr); });
    EXPECT_EQ(out2, std::string(list_texts::kNullList) + "\n");
    EXPECT_EQ(err2, "");
}

// Reversal keeps the prev chain right, so popping and destroying work.
TEST(CoreList, LongListSurvivesReverseAndSplit)
{
    Owned<List> list(List_create());
    // The eight values repeat, so the chain is long while its contents stay predictable.
    for (int i = 0; i < 1000; i++)
        List_push(list.get(), v(i % 8));
    List_reverse(list.get());
    EXPECT_TRUE(well_formed(list.get()));
    Owned<List> front(List_split(list.get()));
    ASSERT_NE(front.get(), nullptr);
    // An even length splits exactly, 500 nodes each.
    EXPECT_EQ(front->count, 500);
    EXPECT_EQ(list->count, 500);
    EXPECT_TRUE(well_formed(front.get()));
    // The last value pushed was number 999, and 999 % 8 is 7. Reversing put it first, and the
    // front half starts with it.
    EXPECT_EQ(front->first->value, v(999 % 8));
}
