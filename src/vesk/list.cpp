// SPDX-License-Identifier: MIT
/*
 * list.cpp - the doubly linked string list.  See list.h for the contracts.
 */
#include "vesk/list.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include "vesk/diag.h"
#include "vesk/list_links.h"

// Keeps char pointers in doubly linked nodes, under a record that holds both ends and the node
// count. A zeroed record is already a valid empty list, so creation needs no setup after calloc.
// Push, unshift, merge and split relink through the helpers of list_links.h, which change links,
// ends and count together; List_insert_prev (away from the front) and List_remove patch these by
// hand. Pop and shift end in List_remove, while copy, merge and split build their result in a
// fresh list.
List *List_create(void)
{
    return (List *)calloc(1, sizeof(List));
}

void List_destroy(List *list)
{
    ListNode *cur = NULL;
    DIAG_CHECK(list != NULL, "list is NULL!");

    /* Each node is freed as the predecessor of the next one, so a node's
     * next link is read only while the node is still allocated. */
    for (cur = list->first; cur != NULL; cur = cur->next) {
        if (cur->prev) {
            free(cur->prev);
        }
    }
    // The loop frees a node only once it stands on the successor, so the last node is still left
    // here. On an empty list this is free(NULL), which does nothing.
    free(list->last);
    free(list);
    return;
error:
    return;
}

// The nodes and count stay as they are; only the value pointers are dropped, so List_count gives
// the same number afterwards.
void List_clear(List *list)
{
    ListNode *cur = NULL;
    DIAG_CHECK(list != NULL, "list is NULL!");
    for (cur = list->first; cur != NULL; cur = cur->next) {
        cur->value = NULL;
    }
    return;
error:
    return;
}

// Each non-null value must come from malloc or its kin and sit in one node only: a pointer held by
// two nodes would be freed twice.
void List_value_free(List *list)
{
    if (list == NULL) {
        puts("List_value_free: list is NULL!");
        return;
    }
    for (ListNode *cur = list->first; cur != NULL; cur = cur->next) {
        free(cur->value);
    }
}

void List_clear_destroy(List *list)
{
    List_clear(list);
    List_destroy(list);
}

// There is no return value to show a failed allocation; a caller can tell by count not having
// grown, as List_copy does.
void List_push(List *list, char *value)
{
    ListNode *node = NULL;
    DIAG_CHECK(list != NULL, "list is NULL!");
    node = (ListNode *)calloc(1, sizeof(ListNode));
    DIAG_CHECK_MEM(node);

    node->value = value;
    ListNode_attach_last(list, node);
    return;
error:
    return;
}

void List_unshift(List *list, char *value)
{
    ListNode *node = NULL;
    DIAG_CHECK(list != NULL, "list is NULL!");
    node = (ListNode *)calloc(1, sizeof(ListNode));
    DIAG_CHECK_MEM(node);

    node->value = value;
    ListNode_attach_first(list, node);
    return;
error:
    return;
}

void List_insert_prev(List *list, ListNode *cur, char *value)
{
    ListNode *node = (ListNode *)calloc(1, sizeof(ListNode));
    if (node == NULL) {
        puts("List_insert_prev: calloc failed!");
    }
    if (list == NULL || cur == NULL || value == NULL) {
        puts("List_insert_prev: list or cur or value is NULL!");
    }
    // The null test on list comes before list->first is read. A null value alone does not stop the
    // insertion.
    if (node == NULL || list == NULL || (cur == NULL && list->first != NULL)) {
        free(node);
        return;
    }

    if (cur == list->first) {
        /* Includes a null cur on an empty list, whose first is null. */
        free(node);
        // List_unshift allocates a node of its own and moves list->first, so the one made above is
        // released first.
        List_unshift(list, value);
        return;
    }

    // From here cur is a non-null node other than the first. The new node takes its links from cur
    // before cur->prev is overwritten, as that is the only way to the predecessor.
    node->value = value;
    node->next = cur;
    node->prev = cur->prev;
    if (cur->prev) {
        cur->prev->next = node;
    }
    cur->prev = node;
    list->count++;
}

char *List_pop(List *list)
{
    DIAG_CHECK(list != NULL, "list is NULL!");
    return list->last ? List_remove(list, list->last) : NULL;
error:
    return NULL;
}

char *List_shift(List *list)
{
    DIAG_CHECK(list != NULL, "list is NULL!");
    return list->first ? List_remove(list, list->first) : NULL;
error:
    return NULL;
}

char *List_remove(List *list, ListNode *node)
{
    char *result = NULL;

    DIAG_CHECK(list != NULL, "list is NULL!");
    DIAG_CHECK(list->first && list->last, "List is empty.");
    DIAG_CHECK(node, "node can't be NULL");

    // A sole node is both ends, so this case must be tested first; either later branch would look
    // for a neighbour that is not there.
    if (node == list->first && node == list->last) {
        list->first = NULL;
        list->last = NULL;
    } else if (node == list->first) {
        list->first = node->next;
        DIAG_CHECK(list->first != NULL,
                   "Invalid list, somehow got a first that is NULL.");
        list->first->prev = NULL;
    } else if (node == list->last) {
        list->last = node->prev;
        DIAG_CHECK(list->last != NULL,
                   "Invalid list, somehow got a next that is NULL.");
        list->last->next = NULL;
    } else {
        // An inner node has both neighbours, so neither end of the list changes. Declaring these
        // two inside the block keeps the jumps to error from crossing their initialisation.
        ListNode *after = node->next;
        ListNode *before = node->prev;
        after->prev = before;
        before->next = after;
    }

    list->count--;
    // The value is read out before the node that holds it is freed.
    result = node->value;
    free(node);
    return result;
error:
    return NULL;
}

List *List_copy(List *list)
{
    List *list_copy = NULL;
    if (list == NULL) {
        return NULL;
    }
    list_copy = List_create();
    DIAG_CHECK_MEM(list_copy);

    for (ListNode *cur = list->first; cur != NULL; cur = cur->next) {
        int before = list_copy->count;
        List_push(list_copy, cur->value);
        // List_push returns nothing, so an unchanged count is the sign that it failed. The partial
        // copy is then destroyed, nodes only, and the shared values stay with the source.
        if (list_copy->count == before) {
            /* List_push has reported; a partial copy is no copy. */
            goto error;
        }
    }
    return list_copy;
error:
    if (list_copy) {
        List_destroy(list_copy);
    }
    return NULL;
}

List *List_merge(List *lista, List *listb)
{
    List *listc = NULL;
    DIAG_CHECK(lista != NULL && listb != NULL,
               "one or both of the lists are NULL");
    DIAG_CHECK(lista->count != 0 && listb->count != 0,
               "one or both of the lists don't have a node");
    listc = List_create();
    DIAG_CHECK_MEM(listc);

    /* Nodes are moved as they are, so nothing can fail half-way and no
     * value is ever out of every list.  The head with the lower address
     * moves first; lista's head wins a tie. */
    while (lista->count > 0 && listb->count > 0) {
        // The integers allow pointers from unrelated allocations to be ordered. With heads at 0x10
        // and 0x30 in lista and 0x20 in listb, the result is 0x10, 0x20, 0x30, whatever the
        // strings say.
        uintptr_t a = (uintptr_t)lista->first->value;
        uintptr_t b = (uintptr_t)listb->first->value;
        List *from = a <= b ? lista : listb;
        ListNode_attach_last(listc, ListNode_detach_first(from));
    }
    while (lista->count > 0) {
        ListNode_attach_last(listc, ListNode_detach_first(lista));
    }
    while (listb->count > 0) {
        ListNode_attach_last(listc, ListNode_detach_first(listb));
    }
    return listc;
error:
    return NULL;
}

List *List_split(List *list)
{
    List *list_front = NULL;
    int node_count = 0;
    int front = 0;
    DIAG_CHECK(list != NULL, "list is NULL");
    node_count = list->count;
    DIAG_CHECK(node_count > 1, "list length <=1");
    list_front = List_create();
    DIAG_CHECK_MEM(list_front);

    // With 5 nodes, 5 - 5 / 2 = 3 move to the front list and 2 stay; with 4, two and two.
    front = node_count - node_count / 2; /* ceil(node_count / 2) */
    for (int i = 0; i < front; i++) {
        ListNode_attach_last(list_front, ListNode_detach_first(list));
    }
    return list_front;
error:
    return NULL;
}

List *List_reverse(List *list)
{
    ListNode *cur = NULL;
    ListNode *tmp = NULL;
    if (list == NULL) {
        puts("Error! The list is empty.");
        return NULL;
    }
    if (list->count <= 1) {
        return list;
    }
    cur = list->first;
    for (int i = 0; i < list->count && cur != NULL; i++) {
        // The old next link is saved because the following line overwrites it, and the walk still
        // has to go on in the old direction.
        ListNode *following = cur->next;
        cur->next = cur->prev;
        cur->prev = following;
        cur = following;
    }
    // The nodes now point the other way, so swapping the ends completes the reversal: A, B, C is
    // read as C, B, A from the new first.
    tmp = list->first;
    list->first = list->last;
    list->last = tmp;
    return list;
}

int List_count(List *list)
{
    DIAG_CHECK(list != NULL, "list is NULL!");
    return list->count;
error:
    return 0;
}

void List_print(List *list)
{
    ListNode *cur = NULL;
    if (list == NULL) {
        puts("list is NULL!");
        return;
    }
    if (list->count == 0) {
        puts("list is empty!");
        return;
    }
    cur = list->first;
    for (int i = 0; i < list->count && cur != NULL; i++) {
        // A null value is replaced by a literal, since passing a null pointer to %s is undefined.
        printf("%s%d%s%s\n", "value [", i, "] is ",
               cur->value ? cur->value : "(null)");
        cur = cur->next;
    }
}
