// SPDX-License-Identifier: MIT
/*
 * merge_nodewise.cpp - the node-at-a-time natural merge sort (see
 * merge_nodewise.h).  Its lists are never null here, so the argument
 * checks of the library's versions are left out.
 */
#include "merge_nodewise.h"

#include <stddef.h>

#include "vesk/list_links.h"

namespace {

void split_nodewise(List *list, List *list1, List *list2, List_compare cmp)
{
    if (list->first == nullptr || list->first->value == nullptr) {
        return;
    }
    ListNode *cur = ListNode_detach_first(list);
    char *pre_value = cur->value;
    int flag = 1;
    ListNode_attach_last(list1, cur);
    while (list->first != nullptr && list->first->value != nullptr) {
        cur = ListNode_detach_first(list);
        if (cmp(pre_value, cur->value) > 0) {
            flag = !flag;
        }
        ListNode_attach_last(flag ? list1 : list2, cur);
        pre_value = cur->value;
    }
}

int merge_nodewise(List *list, List *list1, List *list2, List_compare cmp)
{
    int merged = 0;
    while (list1->count > 0 && list2->count > 0) {
        merged = 1;
        // A list whose count is above 0 has a first node.
        // NOLINTNEXTLINE(clang-analyzer-core.NullDereference)
        const int order = cmp(list1->first->value, list2->first->value);
        List *from = order < 0 ? list1 : list2;
        ListNode_attach_last(list, ListNode_detach_first(from));
    }
    if (list1->count > 0) {
        List_splice_last(list, list1);
    } else if (list2->count > 0) {
        List_splice_last(list, list2);
    }
    return merged;
}

} // namespace

List *merge_sort_nodewise(List *list, List_compare cmp)
{
    List *list1 = List_create();
    List *list2 = List_create();
    do {
        split_nodewise(list, list1, list2, cmp);
    } while (merge_nodewise(list, list1, list2, cmp) == 1);
    List_destroy(list2);
    List_destroy(list1);
    return list;
}
