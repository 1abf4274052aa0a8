// SPDX-License-Identifier: MIT
// fuzz_list - random operation sequences on a few Lists, checked step by
// step against std::vector models of their value pointers.
//
// Each input byte is one operation on one of four lists (the next bytes may
// give a position or a value).  Its low four bits pick the operation: push,
// unshift, pop, shift, remove, insert before a node, copy, merge, split,
// reverse, sorted insertion, the three sorts, the end of a list (destroyed,
// cleared, its values freed) and a look at it (count, print, merge2, or a
// call the library must refuse).  Bits 4 and 5 pick the list, bits 6 and 7
// the variant of the last two operations.  Values are writable 6-byte
// buffers holding 1 to 3 letters of a small alphabet, so sorts meet ties
// and the string-moving sorts can move strings between buffers.  After
// every step that changes a list, its links (both directions, count, first
// and last) must agree with its model.
//
// Copy and merge double a list without new values, so lists are held to
// kMaxLength values and the sorts whose cost grows faster than the length
// to kMaxSorted; otherwise a short input makes lists of hundreds of
// thousands of nodes and one run outlasts the fuzzer's timeout.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_target.h"
#include "vesk/list.h"
#include "vesk/list_sorting.h"

namespace {

constexpr int kLists = 4;
constexpr size_t kPool = 1024;
constexpr size_t kMaxLength = 256;
constexpr size_t kMaxSorted = 200;
char g_pool[kPool][LIST_MERGE_SLOT];

int by_string(const void *a, const void *b)
{
    return std::strcmp(static_cast<const char *>(a),
                       static_cast<const char *>(b));
}

bool text_less(const std::string &a, const std::string &b)
{
    return std::strcmp(a.c_str(), b.c_str()) < 0;
}

using Model = std::vector<char *>;

void check_links(const List *list, const Model &m, const char *after)
{
    const std::string where = std::string(" after ") + after;
    FUZZ_CHECK(list->count == static_cast<int>(m.size()), "count" + where);
    FUZZ_CHECK((list->first == nullptr) == m.empty() &&
                   (list->last == nullptr) == m.empty(),
               "ends" + where);
    size_t i = 0;
    const ListNode *prev = nullptr;
    for (const ListNode *n = list->first; n != nullptr;
         prev = n, n = n->next, ++i) {
        FUZZ_CHECK(i < m.size(), "more nodes than values" + where);
        FUZZ_CHECK(n->prev == prev, "a broken prev link" + where);
        FUZZ_CHECK(n->value == m[i], "a value out of place" + where);
    }
    FUZZ_CHECK(i == m.size() && list->last == prev,
               "fewer nodes than values" + where);
}

std::vector<std::string> texts(const Model &m)
{
    std::vector<std::string> t;
    for (const char *v : m)
        t.emplace_back(v);
    return t;
}

std::string joined(const std::vector<std::string> &t)
{
    std::string all;
    for (const std::string &s : t)
        all += s + " ";
    return all;
}

// True when some buffer sits in m twice (after a copy and a merge): the
// string-moving sorts copy between buffers and cannot sort such a list.
bool shares_buffers(Model m)
{
    std::sort(m.begin(), m.end());
    return std::adjacent_find(m.begin(), m.end()) != m.end();
}

ListNode *node_at(List *list, size_t i)
{
    ListNode *n = list->first;
    while (i-- > 0)
        n = n->next;
    return n;
}

// True when err is exactly one error report of file per message, in order.
bool reports_are(const std::string &err, const char *file,
                 const std::vector<std::string> &messages)
{
    size_t start = 0;
    for (const std::string &message : messages) {
        const size_t end = err.find('\n', start);
        if (end == std::string::npos)
            return false;
        const std::string line = err.substr(start, end - start);
        const std::string tail = ") " + message;
        if (line.size() < tail.size() ||
            line.compare(line.size() - tail.size(), tail.size(), tail) != 0)
            return false;
        start = end + 1;
    }
    return start == err.size() && fuzz::only_reports_of(err, file);
}

// The lists of one run, their models and the value buffers handed out.
struct State {
    List *lists[kLists] = {};
    Model models[kLists];
    size_t used = 0;

    // A fresh buffer holding 1 to 3 letters chosen by b for a list of
    // length values; null once the pool is used up or the list is full.
    char *new_value(uint8_t b, size_t length)
    {
        if (used == kPool || length >= kMaxLength)
            return nullptr;
        char *v = g_pool[used++];
        std::memset(v, 0, LIST_MERGE_SLOT);
        for (int k = 0; k < 1 + b % 3; ++k)
            v[k] = static_cast<char>('a' + ((b >> (2 + 2 * k)) & 3));
        return v;
    }
};

// One operation on list `which`.  Returns the name under which the list is
// checked against its model afterwards, or null when the step checked
// everything itself (or changed nothing).
struct Step {
    State &s;
    int which;
    uint8_t op;
    fuzz::Bytes &in;

    List *&list() const
    {
        return s.lists[which];
    }
    Model &model() const
    {
        return s.models[which];
    }
    int next() const
    {
        return (which + 1) % kLists;
    }
    int variant() const
    {
        return op >> 6;
    }
};

using StepFunction = const char *(*)(Step &);

const char *push_or_unshift(Step &st)
{
    Model &m = st.model();
    char *v = st.s.new_value(st.in.byte(), m.size());
    if (v == nullptr)
        return nullptr;
    if (st.op % 16 == 0) {
        List_push(st.list(), v);
        m.push_back(v);
    } else {
        List_unshift(st.list(), v);
        m.insert(m.begin(), v);
    }
    return "push/unshift";
}

const char *pop_or_shift(Step &st)
{
    Model &m = st.model();
    const bool pop = st.op % 16 == 2;
    char *v = pop ? List_pop(st.list()) : List_shift(st.list());
    if (m.empty()) {
        FUZZ_CHECK(v == nullptr, "a value from an empty list");
    } else if (pop) {
        FUZZ_CHECK(v == m.back(), "pop gave the wrong value");
        m.pop_back();
    } else {
        FUZZ_CHECK(v == m.front(), "shift gave the wrong value");
        m.erase(m.begin());
    }
    return "pop/shift";
}

const char *remove_any(Step &st)
{
    Model &m = st.model();
    if (m.empty())
        return nullptr;
    size_t i = st.in.byte() % m.size();
    FUZZ_CHECK(List_remove(st.list(), node_at(st.list(), i)) == m[i],
               "remove gave the wrong value");
    m.erase(m.begin() + static_cast<long>(i));
    return "remove";
}

// Before any node, or into an empty list with a null node.
const char *insert_prev(Step &st)
{
    Model &m = st.model();
    char *v = st.s.new_value(st.in.byte(), m.size());
    if (v == nullptr)
        return nullptr;
    size_t i = m.empty() ? 0 : st.in.byte() % m.size();
    List_insert_prev(st.list(), m.empty() ? nullptr : node_at(st.list(), i), v);
    m.insert(m.begin() + static_cast<long>(i), v);
    return "insert_prev";
}

// Into the next list, which is destroyed first.
const char *copy_to_next(Step &st)
{
    List *copy = List_copy(st.list());
    FUZZ_CHECK(copy != nullptr, "copy failed");
    check_links(st.list(), st.model(), "copy (source)");
    const int to = st.next();
    List_destroy(st.s.lists[to]);
    st.s.lists[to] = copy;
    st.s.models[to] = st.model();
    check_links(copy, st.model(), "copy");
    return nullptr;
}

// With the next list, into the next list; lower addresses move first.
const char *merge_with_next(Step &st)
{
    const int to = st.next();
    Model &m = st.model();
    Model &other = st.s.models[to];
    if (m.size() + other.size() > kMaxLength)
        return nullptr;
    List *merged = List_merge(st.list(), st.s.lists[to]);
    if (m.empty() || other.empty()) {
        FUZZ_CHECK(merged == nullptr, "a merge with an empty list");
        return nullptr;
    }
    FUZZ_CHECK(merged != nullptr, "merge failed");
    Model expected;
    size_t i = 0, j = 0;
    while (i < m.size() && j < other.size())
        expected.push_back(m[i] <= other[j] ? m[i++] : other[j++]);
    expected.insert(expected.end(), m.begin() + static_cast<long>(i), m.end());
    expected.insert(expected.end(), other.begin() + static_cast<long>(j),
                    other.end());
    m.clear();
    other.clear();
    check_links(st.list(), m, "merge (first source)");
    check_links(st.s.lists[to], other, "merge (second source)");
    List_destroy(st.s.lists[to]);
    st.s.lists[to] = merged;
    other = expected;
    check_links(merged, other, "merge");
    return nullptr;
}

// The front half goes into the next list.
const char *split_to_next(Step &st)
{
    Model &m = st.model();
    const int to = st.next();
    List *front = List_split(st.list());
    if (m.size() <= 1) {
        FUZZ_CHECK(front == nullptr, "a split of a list of at most one value");
        return nullptr;
    }
    FUZZ_CHECK(front != nullptr, "split failed");
    size_t half = m.size() - m.size() / 2;
    List_destroy(st.s.lists[to]);
    st.s.lists[to] = front;
    st.s.models[to].assign(m.begin(), m.begin() + static_cast<long>(half));
    m.erase(m.begin(), m.begin() + static_cast<long>(half));
    check_links(front, st.s.models[to], "split (front)");
    return "split";
}

const char *reverse(Step &st)
{
    FUZZ_CHECK(List_reverse(st.list()) == st.list(), "reverse");
    std::reverse(st.model().begin(), st.model().end());
    return "reverse";
}

const char *insert_sorted(Step &st)
{
    Model &m = st.model();
    char *v = st.s.new_value(st.in.byte(), m.size());
    if (v == nullptr)
        return nullptr;
    List_insert_sorted(st.list(), v, LIST_MERGE_SLOT, by_string);
    auto at = std::find_if(m.begin(), m.end(),
                           [&](char *x) { return std::strcmp(x, v) > 0; });
    m.insert(at, v);
    return "insert_sorted";
}

// Stable; the value pointers move.
const char *bubble_sort(Step &st)
{
    Model &m = st.model();
    if (m.size() > kMaxSorted)
        return nullptr;
    FUZZ_CHECK(List_bubble_sort(st.list(), by_string) == 0, "bubble sort");
    std::stable_sort(m.begin(), m.end(),
                     [](char *a, char *b) { return std::strcmp(a, b) < 0; });
    return "bubble sort";
}

// Natural merge sort: not stable; the value pointers move.
const char *merge_sort(Step &st)
{
    Model &m = st.model();
    if (m.size() > kMaxSorted)
        return nullptr;
    FUZZ_CHECK(List_merge_sort(st.list(), by_string) == st.list(),
               "merge sort");
    Model got;
    for (ListNode *n = st.list()->first; n != nullptr; n = n->next)
        got.push_back(n->value);
    FUZZ_CHECK(
        std::is_sorted(got.begin(), got.end(),
                       [](char *a, char *b) { return std::strcmp(a, b) < 0; }),
        "merge sort left disorder");
    Model a = got, b = m;
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    FUZZ_CHECK(a == b, "merge sort lost or doubled a value");
    m = got;
    return "merge sort";
}

// Bottom-up merge sort: stable; the strings move, the pointers stay.
const char *merge_sort2(Step &st)
{
    Model &m = st.model();
    if (shares_buffers(m))
        return nullptr;
    const std::vector<std::string> before = texts(m);
    std::vector<std::string> expected = before;
    std::stable_sort(expected.begin(), expected.end(), text_less);
    FUZZ_CHECK(List_merge_sort2(st.list(), by_string) == st.list(),
               "merge sort 2");
    FUZZ_CHECK(texts(m) == expected, "merge sort 2 gave " + joined(texts(m)) +
                                         " for " + joined(before));
    return "merge sort 2";
}

// The list goes and an empty one takes its place.  Variants: destroyed;
// cleared (every value null, the nodes kept) and then destroyed; cleared
// and destroyed in one call; destroyed after a twin holding heap copies of
// its strings was freed with List_value_free (the sanitizer build sees a
// copy left behind or freed twice).
const char *end_list(Step &st)
{
    List *&list = st.list();
    const Model &m = st.model();
    switch (st.variant()) {
    case 0:
        List_destroy(list);
        break;
    case 1:
        List_clear(list);
        FUZZ_CHECK(list->count == static_cast<int>(m.size()),
                   "clear changed the count");
        for (ListNode *n = list->first; n != nullptr; n = n->next)
            FUZZ_CHECK(n->value == nullptr, "clear left a value");
        List_destroy(list);
        break;
    case 2:
        List_clear_destroy(list);
        break;
    default: {
        List *twin = List_create();
        FUZZ_CHECK(twin != nullptr, "List_create failed");
        for (const char *v : m)
            List_push(twin, strdup(v));
        FUZZ_CHECK(List_count(twin) == static_cast<int>(m.size()),
                   "the twin lost a value");
        List_value_free(twin);
        List_destroy(twin);
        List_destroy(list);
        break;
    }
    }
    list = List_create();
    FUZZ_CHECK(list != nullptr, "List_create failed");
    st.model().clear();
    return "destroy";
}

// Positions from the input, some outside the list; the model is the
// standard merge of the two stretches, cut and clamped as the contract
// says, the left stretch winning ties.
void merge2_at(Step &st, fuzz::Streams &out)
{
    const Model &m = st.model();
    const int lo = static_cast<int8_t>(st.in.byte());
    const int mid = lo - 2 + st.in.byte() % 40;
    const int hi = mid - 2 + st.in.byte() % 40;
    std::unique_ptr<char[][LIST_MERGE_SLOT]> aux(
        new char[hi >= 0 ? hi + 1 : 1][LIST_MERGE_SLOT]);
    const int size = static_cast<int>(m.size());
    std::vector<std::string> expected = texts(m);
    std::string line;
    if (m.empty()) {
        line = "merge2: length of a is zero, return\n";
    } else if (lo < 0) {
        line = "merge2 error: lo is negative!\n";
    } else if (lo < size && hi >= lo) {
        const int end = std::min(hi, size - 1);
        const int cut = std::clamp(mid, lo - 1, end);
        if (shares_buffers(m))
            return;
        std::vector<std::string> merged;
        std::merge(expected.begin() + lo, expected.begin() + cut + 1,
                   expected.begin() + cut + 1, expected.begin() + end + 1,
                   std::back_inserter(merged), text_less);
        std::copy(merged.begin(), merged.end(), expected.begin() + lo);
    }
    merge2(st.list(), aux.get(), hi + 1, LIST_MERGE_SLOT, lo, mid, hi,
           by_string);
    out.finish();
    FUZZ_CHECK(out.out() == line, "merge2 wrote " + out.out());
    FUZZ_CHECK(texts(m) == expected,
               "merge2 gave " + joined(texts(m)) + " at " + std::to_string(lo) +
                   " " + std::to_string(mid) + " " + std::to_string(hi));
}

// Each refusal: a call on the list (or a null list), the exact standard
// output, the messages of its reports, and whether it returned the null or
// failure value it must.
struct Refusal {
    std::string out;
    std::vector<std::string> reports;
    bool result_ok;
};

Refusal refuse(int which_call, List *list, char *value)
{
    List *empty = List_create();
    List *other = List_create();
    FUZZ_CHECK(empty != nullptr && other != nullptr, "List_create failed");
    Refusal r{"", {}, true};
    const char *list_null = "list is NULL!";
    const char *split_null = "error! list or list1 or list2 is NULL\n";
    switch (which_call) {
    case 0:
        List_destroy(nullptr);
        r.reports = {list_null};
        break;
    case 1:
        List_clear_destroy(nullptr);
        r.reports = {list_null, list_null};
        break;
    case 2:
        List_value_free(nullptr);
        r.out = "List_value_free: list is NULL!\n";
        break;
    case 3:
        List_push(nullptr, value);
        List_unshift(nullptr, value);
        r.reports = {list_null, list_null};
        break;
    case 4:
        r.result_ok = List_pop(nullptr) == nullptr &&
                      List_shift(nullptr) == nullptr &&
                      List_count(nullptr) == 0;
        r.reports = {list_null, list_null, list_null};
        break;
    case 5: // a null node, on the chosen list
        r.result_ok = List_remove(list, nullptr) == nullptr;
        r.reports = {list->count == 0 ? "List is empty."
                                      : "node can't be NULL"};
        break;
    case 6:
        List_insert_prev(nullptr, nullptr, value);
        r.out = "List_insert_prev: list or cur or value is NULL!\n";
        if (list->count > 0) { // a null node on a non-empty list
            List_insert_prev(list, nullptr, value);
            r.out += r.out;
        }
        break;
    case 7:
        r.result_ok = List_copy(nullptr) == nullptr &&
                      List_merge(nullptr, list) == nullptr &&
                      List_merge(list, empty) == nullptr;
        r.reports = {"one or both of the lists are NULL",
                     "one or both of the lists don't have a node"};
        break;
    case 8:
        r.result_ok =
            List_split(nullptr) == nullptr && List_reverse(nullptr) == nullptr;
        r.reports = {"list is NULL"};
        r.out = "Error! The list is empty.\n";
        break;
    case 9:
        List_print(nullptr);
        List_clear(nullptr);
        r.out = "list is NULL!\n";
        r.reports = {list_null};
        break;
    case 10:
        List_insert_sorted(nullptr, value, LIST_MERGE_SLOT, by_string);
        List_insert_sorted(list, value, 1, by_string);
        r.out = "List_insert_sorted: list is NULL!\n"
                "List_insert_sorted: string is too small!\n";
        break;
    case 11:
        r.result_ok = List_bubble_sort(nullptr, by_string) == 0 &&
                      List_merge_sort2(nullptr, by_string) == nullptr &&
                      Split(nullptr, empty, other, by_string) == -1 &&
                      Merge(list, nullptr, other, by_string) == -1;
        r.out = std::string(split_null) + split_null;
        break;
    case 12: // work lists that already hold values
        List_push(other, value);
        r.result_ok = Split(list, empty, other, by_string) == -1;
        r.out = "error! list1 or list2 is not empty\n";
        break;
    case 13:
        merge2(nullptr, nullptr, 0, 0, 0, 0, 0, by_string);
        r.out = "merge2 error: a is NULL!\n";
        break;
    case 14: { // a value that does not fit a slot, and a null value
        List *bad = List_create();
        char long_value[] = "abcdefg";
        char fits[] = "b";
        char aux[2][LIST_MERGE_SLOT];
        List_push(bad, fits);
        List_push(bad, long_value);
        List_merge_sort2(bad, by_string);
        merge2(bad, aux, 2, LIST_MERGE_SLOT, 0, 0, 1, by_string);
        bad->last->value = nullptr;
        List_merge_sort2(bad, by_string);
        merge2(bad, aux, 2, LIST_MERGE_SLOT, 0, 0, 1, by_string);
        r.result_ok = std::strcmp(fits, "b") == 0 &&
                      std::strcmp(long_value, "abcdefg") == 0;
        r.out = "List_merge_sort2: a value is longer than 5 characters, list "
                "not sorted.\n"
                "merge2 error: a value is longer than 5 characters!\n"
                "List_merge_sort2: a value is NULL, list not sorted.\n"
                "merge2 error: a value is NULL!\n";
        List_destroy(bad);
        break;
    }
    default:
        List_print(empty);
        r.out = "list is empty!\n";
        break;
    }
    List_destroy(empty);
    List_destroy(other);
    return r;
}

// Variants: the count; the printed list; merge2 at positions from the
// input; a call the library must refuse, chosen by the next byte.  None
// changes a list, except merge2's strings.
const char *look(Step &st)
{
    const Model &m = st.model();
    if (st.variant() == 0) {
        FUZZ_CHECK(List_count(st.list()) == static_cast<int>(m.size()),
                   "count");
        return nullptr;
    }
    fuzz::Streams out(nullptr, 0);
    if (st.variant() == 1) {
        List_print(st.list());
        out.finish();
        std::string expected = m.empty() ? "list is empty!\n" : "";
        for (size_t i = 0; i < m.size(); ++i)
            expected += "value [" + std::to_string(i) + "] is " + m[i] + "\n";
        FUZZ_CHECK(out.out() == expected, "List_print wrote " + out.out());
        return nullptr;
    }
    if (st.variant() == 2) {
        merge2_at(st, out);
        return "merge2";
    }
    char value[] = "z";
    const int call = st.in.byte() % 16;
    Refusal r = refuse(call, st.list(), value);
    out.finish();
    const std::string which = " (refusal " + std::to_string(call) + ")";
    FUZZ_CHECK(r.result_ok, "a refused call returned a result" + which);
    FUZZ_CHECK(out.out() == r.out, "wrote " + out.out() + which);
    FUZZ_CHECK(reports_are(out.err(), "src/vesk/list.cpp", r.reports),
               "reported " + out.err() + which);
    return "refusal";
}

const StepFunction kSteps[16] = {
    push_or_unshift, push_or_unshift, pop_or_shift,  pop_or_shift,
    remove_any,      insert_prev,     copy_to_next,  merge_with_next,
    split_to_next,   reverse,         insert_sorted, bubble_sort,
    merge_sort,      merge_sort2,     end_list,      look,
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Bytes in(data, size);
    State s;
    for (List *&l : s.lists) {
        l = List_create();
        FUZZ_CHECK(l != nullptr, "List_create failed");
    }

    fuzz::Streams streams(nullptr, 0); // lines and reports of refused steps
    while (!in.empty()) {
        const uint8_t op = in.byte();
        Step st{s, (op >> 4) % kLists, op, in};
        if (const char *name = kSteps[op % 16](st))
            check_links(st.list(), st.model(), name);
        for (const Model &m : s.models)
            FUZZ_CHECK(m.size() <= kMaxLength, "a list outgrew the bound");
    }
    streams.finish();
    for (List *l : s.lists)
        List_destroy(l);
    return 0;
}
