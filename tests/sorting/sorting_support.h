// SPDX-License-Identifier: MIT
// sorting_support.h - lists of test strings for the sorting tests.
#pragma once

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "containers.h"
#include "list_check.h"
#include "vesk/list.h"

namespace sorting_test {

// Owns a List and the buffers its values point at.  Every buffer is 6
// bytes or more and writable, so any list here may go to List_merge_sort2.
class TestList {
  public:
    TestList(std::initializer_list<const char *> values = {})
        : list_(List_create())
    {
        for (const char *value : values)
            push(value);
    }

    List *get()
    {
        return list_.get();
    }
    List *operator->()
    {
        return list_.get();
    }

    // A new buffer holding text, owned here; not put in the list.
    char *make(const char *text)
    {
        size_t size = std::max<size_t>(std::strlen(text) + 1, 6);
        buffers_.push_back(std::make_unique<char[]>(size));
        std::strcpy(buffers_.back().get(), text);
        return buffers_.back().get();
    }
    char *push(const char *text)
    {
        char *value = make(text);
        List_push(list_.get(), value);
        return value;
    }

  private:
    vesk_test::Owned<List> list_;
    std::vector<std::unique_ptr<char[]>> buffers_;
};

// The value strings from first to last ("(null)" for a null value).
inline std::vector<std::string> strings(const List *list)
{
    std::vector<std::string> out;
    for (ListNode *node = list->first; node != nullptr; node = node->next)
        out.push_back(node->value ? node->value : "(null)");
    return out;
}

inline std::vector<ListNode *> nodes(const List *list)
{
    std::vector<ListNode *> out;
    for (ListNode *node = list->first; node != nullptr; node = node->next)
        out.push_back(node);
    return out;
}

using vesk_test::compare_strings;
using vesk_test::list_link_fault;
using vesk_test::list_values;

// Compares the first character only, so that values such as "a1" and "a2"
// tie and the order of ties shows.
inline int cmp_first_char(const void *a, const void *b)
{
    return (unsigned char)*static_cast<const char *>(a) -
           (unsigned char)*static_cast<const char *>(b);
}

} // namespace sorting_test
