// SPDX-License-Identifier: MIT
// fuzz_list - random operation sequences on a few Lists, checked step by
// step against std::vector models of their value pointers.
//
// Each input byte is one operation on one of four lists (the next bytes may
// give a position or a value): push, unshift, pop, shift, remove, insert
// before a node, copy, merge, split, reverse, sorted insertion, and the
// three sorts.  Values are writable 6-byte buffers holding 1 to 3 letters of
// a small alphabet, so sorts meet ties and List_merge_sort2 can move strings
// between buffers.  After every step each list's links (both directions,
// count, first and last) must agree with its model.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "containers.h"
#include "fuzz_target.h"
#include "vesk/list.h"
#include "vesk/list_sorting.h"

using vesk_test::compare_strings;
using vesk_test::node_at;

namespace {

constexpr int kLists = 4;
constexpr size_t kPool = 1024;
char g_pool[kPool][LIST_MERGE_SLOT];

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Bytes in(data, size);
    List *lists[kLists];
    Model models[kLists];
    for (List *&l : lists) {
        l = List_create();
        FUZZ_CHECK(l != nullptr, "List_create failed");
    }
    size_t used = 0;
    auto new_value = [&](uint8_t b) -> char * {
        if (used == kPool)
            return nullptr;
        char *v = g_pool[used++];
        std::memset(v, 0, LIST_MERGE_SLOT);
        int length = 1 + b % 3;
        for (int k = 0; k < length; ++k)
            v[k] = static_cast<char>('a' + ((b >> (2 + 2 * k)) & 3));
        return v;
    };

    fuzz::Streams streams(nullptr, 0); // lines and reports of refused steps
    while (!in.empty()) {
        const uint8_t op = in.byte();
        const int which = (op >> 4) % kLists;
        List *&list = lists[which];
        Model &m = models[which];
        const char *name = "";
        switch (op % 16) {
        case 0:
        case 1: { // push or unshift
            char *v = new_value(in.byte());
            if (v == nullptr)
                break;
            if (op % 16 == 0) {
                List_push(list, v);
                m.push_back(v);
            } else {
                List_unshift(list, v);
                m.insert(m.begin(), v);
            }
            name = "push/unshift";
            break;
        }
        case 2:
        case 3: { // pop or shift
            char *v = op % 16 == 2 ? List_pop(list) : List_shift(list);
            if (m.empty()) {
                FUZZ_CHECK(v == nullptr, "a value from an empty list");
            } else if (op % 16 == 2) {
                FUZZ_CHECK(v == m.back(), "pop gave the wrong value");
                m.pop_back();
            } else {
                FUZZ_CHECK(v == m.front(), "shift gave the wrong value");
                m.erase(m.begin());
            }
            name = "pop/shift";
            break;
        }
        case 4: { // remove any node
            if (m.empty())
                break;
            size_t i = in.byte() % m.size();
            FUZZ_CHECK(List_remove(list, node_at(list, i)) == m[i],
                       "remove gave the wrong value");
            m.erase(m.begin() + static_cast<long>(i));
            name = "remove";
            break;
        }
        case 5: { // insert before any node, or into an empty list
            char *v = new_value(in.byte());
            if (v == nullptr)
                break;
            size_t i = m.empty() ? 0 : in.byte() % m.size();
            List_insert_prev(list, m.empty() ? nullptr : node_at(list, i), v);
            m.insert(m.begin() + static_cast<long>(i), v);
            name = "insert_prev";
            break;
        }
        case 6: { // copy into the next list
            List *copy = List_copy(list);
            FUZZ_CHECK(copy != nullptr, "copy failed");
            check_links(list, m, "copy (source)");
            const int to = (which + 1) % kLists;
            List_destroy(lists[to]);
            lists[to] = copy;
            models[to] = m;
            check_links(copy, m, "copy");
            break;
        }
        case 7: { // merge with the next list into it
            const int to = (which + 1) % kLists;
            Model &other = models[to];
            List *merged = List_merge(list, lists[to]);
            if (m.empty() || other.empty()) {
                FUZZ_CHECK(merged == nullptr, "a merge with an empty list");
                break;
            }
            FUZZ_CHECK(merged != nullptr, "merge failed");
            Model expected;
            size_t i = 0, j = 0;
            while (i < m.size() && j < other.size())
                expected.push_back(m[i] <= other[j] ? m[i++] : other[j++]);
            expected.insert(expected.end(), m.begin() + static_cast<long>(i),
                            m.end());
            expected.insert(expected.end(),
                            other.begin() + static_cast<long>(j), other.end());
            m.clear();
            other.clear();
            check_links(list, m, "merge (first source)");
            check_links(lists[to], other, "merge (second source)");
            List_destroy(lists[to]);
            lists[to] = merged;
            other = expected;
            check_links(merged, other, "merge");
            break;
        }
        case 8: { // split off the front half into the next list
            const int to = (which + 1) % kLists;
            List *front = List_split(list);
            if (m.size() <= 1) {
                FUZZ_CHECK(front == nullptr,
                           "a split of a list of at most one value");
                break;
            }
            FUZZ_CHECK(front != nullptr, "split failed");
            size_t half = m.size() - m.size() / 2;
            List_destroy(lists[to]);
            lists[to] = front;
            models[to].assign(m.begin(), m.begin() + static_cast<long>(half));
            m.erase(m.begin(), m.begin() + static_cast<long>(half));
            check_links(front, models[to], "split (front)");
            name = "split";
            break;
        }
        case 9:
            FUZZ_CHECK(List_reverse(list) == list, "reverse");
            std::reverse(m.begin(), m.end());
            name = "reverse";
            break;
        case 10: { // sorted insertion
            char *v = new_value(in.byte());
            if (v == nullptr)
                break;
            List_insert_sorted(list, v, LIST_MERGE_SLOT, compare_strings);
            auto at = std::find_if(m.begin(), m.end(), [&](char *x) {
                return std::strcmp(x, v) > 0;
            });
            m.insert(at, v);
            name = "insert_sorted";
            break;
        }
        case 11: { // bubble sort: stable, value pointers move
            FUZZ_CHECK(List_bubble_sort(list, compare_strings) == 0,
                       "bubble sort");
            std::stable_sort(m.begin(), m.end(), [](char *a, char *b) {
                return std::strcmp(a, b) < 0;
            });
            name = "bubble sort";
            break;
        }
        case 12: { // natural merge sort: not stable, value pointers move
            if (m.size() > 200)
                break; // its passes grow with the length
            FUZZ_CHECK(List_merge_sort(list, compare_strings) == list,
                       "merge sort");
            Model got;
            for (ListNode *n = list->first; n != nullptr; n = n->next)
                got.push_back(n->value);
            FUZZ_CHECK(std::is_sorted(got.begin(), got.end(),
                                      [](char *a, char *b) {
                                          return std::strcmp(a, b) < 0;
                                      }),
                       "merge sort left disorder");
            Model a = got, b = m;
            std::sort(a.begin(), a.end());
            std::sort(b.begin(), b.end());
            FUZZ_CHECK(a == b, "merge sort lost or doubled a value");
            m = got;
            name = "merge sort";
            break;
        }
        case 13: { // bottom-up merge sort: stable, the strings move
            // It copies strings between the buffers, so a buffer that sits
            // in the list twice (after a copy and a merge) cannot be sorted.
            Model distinct = m;
            std::sort(distinct.begin(), distinct.end());
            if (std::adjacent_find(distinct.begin(), distinct.end()) !=
                distinct.end())
                break;
            const std::vector<std::string> before = texts(m);
            std::vector<std::string> expected = before;
            std::stable_sort(expected.begin(), expected.end());
            FUZZ_CHECK(List_merge_sort2(list, compare_strings) == list,
                       "merge sort 2");
            FUZZ_CHECK(texts(m) == expected, "merge sort 2 gave " +
                                                 joined(texts(m)) + " for " +
                                                 joined(before));
            name = "merge sort 2";
            break;
        }
        case 14: // clear the values and start again: destroy, create
            List_destroy(list);
            list = List_create();
            FUZZ_CHECK(list != nullptr, "List_create failed");
            m.clear();
            name = "destroy";
            break;
        default:
            FUZZ_CHECK(List_count(list) == static_cast<int>(m.size()), "count");
            break;
        }
        if (*name != '\0')
            check_links(list, m, name);
    }
    streams.finish();
    for (List *l : lists)
        List_destroy(l);
    return 0;
}
