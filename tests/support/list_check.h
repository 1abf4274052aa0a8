// SPDX-License-Identifier: MIT
// list_check.h - the invariants of a well-formed List, checked by the list
// and sorting tests after every operation.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "vesk/list.h"

namespace vesk_test {

// Empty when the links agree, else what is wrong: count nodes forwards, the
// same nodes backwards, null ends, first/last null exactly when empty.  Both
// walks stop one node past count, so a cycle cannot hang the check.
inline std::string list_link_fault(const List *list)
{
    if (list == nullptr)
        return "null list";
    const size_t bound = list->count < 0 ? 0 : size_t(list->count) + 1;
    std::vector<const ListNode *> forward, backward;
    for (const ListNode *node = list->first;
         node != nullptr && forward.size() < bound; node = node->next)
        forward.push_back(node);
    for (const ListNode *node = list->last;
         node != nullptr && backward.size() < bound; node = node->prev)
        backward.push_back(node);
    std::reverse(backward.begin(), backward.end());
    if ((int)forward.size() != list->count)
        return "count " + std::to_string(list->count) + " but " +
               std::to_string(forward.size()) + " nodes forwards";
    if (forward != backward)
        return "the prev chain differs from the next chain";
    if ((list->first == nullptr) != (list->count == 0) ||
        (list->last == nullptr) != (list->count == 0))
        return "first/last do not match the count";
    if (list->first && list->first->prev)
        return "first has a prev";
    if (list->last && list->last->next)
        return "last has a next";
    return "";
}

} // namespace vesk_test
