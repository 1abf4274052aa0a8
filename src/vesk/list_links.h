// SPDX-License-Identifier: MIT
/**
 * @file
 * @brief Node relinking shared by the list and its sorts.
 *
 * Internal to libvesk (not installed): moving a node from one list to
 * another by relinking it keeps the node and its value, so an operation that
 * only moves values can neither fail for want of memory nor lose a value
 * half-way.
 */
#ifndef VESK_LIST_LINKS_H
#define VESK_LIST_LINKS_H

#include "vesk/list.h"

/** Takes the first node out of a non-empty list and returns it, unlinked. */
static inline ListNode *ListNode_detach_first(List *list)
{
    ListNode *node = list->first;
    list->first = node->next;
    if (list->first) {
        list->first->prev = NULL;
    } else {
        list->last = NULL;
    }
    list->count--;
    node->next = NULL;
    node->prev = NULL;
    return node;
}

/** Links an unlinked node in as the new first node. */
static inline void ListNode_attach_first(List *list, ListNode *node)
{
    node->next = list->first;
    node->prev = NULL;
    if (list->first) {
        list->first->prev = node;
    } else {
        list->last = node;
    }
    list->first = node;
    list->count++;
}

/** Links an unlinked node in as the new last node. */
static inline void ListNode_attach_last(List *list, ListNode *node)
{
    node->prev = list->last;
    node->next = NULL;
    if (list->last) {
        list->last->next = node;
    } else {
        list->first = node;
    }
    list->last = node;
    list->count++;
}

/** Moves the whole chain of a non-empty list from onto the end of to in one
 * step; from is left empty.  An empty to takes the chain as it is. */
static inline void List_splice_last(List *to, List *from)
{
    if (to->last) {
        to->last->next = from->first;
        from->first->prev = to->last;
    } else {
        to->first = from->first;
    }
    to->last = from->last;
    to->count += from->count;
    from->first = NULL;
    from->last = NULL;
    from->count = 0;
}

#endif /* VESK_LIST_LINKS_H */
