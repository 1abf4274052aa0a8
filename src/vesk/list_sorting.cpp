// SPDX-License-Identifier: MIT
/*
 * list_sorting.cpp - sorted insertion, bubble sort, natural merge sort and
 * bottom-up merge sort of string lists.  See list_sorting.h for the
 * contracts.
 */
#include "vesk/list_sorting.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "vesk/diag.h"
#include "vesk/list_links.h"

/* One slot of the bottom-up sort's auxiliary array: a value and its
 * terminator. */
typedef char MergeSlot[LIST_MERGE_SLOT];

void List_insert_sorted(List *list, char *string, int n, List_compare cmp)
{
    ListNode *cur = NULL;

    if (list == NULL) {
        puts("List_insert_sorted: list is NULL!");
    }
    if (n <= 1) {
        puts("List_insert_sorted: string is too small!");
        return;
    }
    if (list == NULL) {
        return;
    }
    if (list->count == 0) {
        List_push(list, string);
        return;
    }
    for (cur = list->first; cur != NULL; cur = cur->next) {
        if (cmp(cur->value, string) > 0) {
            List_insert_prev(list, cur, string);
            return;
        }
    }
    List_push(list, string);
}

int List_bubble_sort(List *list, List_compare cmp)
{
    int numCompares = 0;

    if (list == NULL || list->first == NULL) {
        return 0;
    }
    /* After each pass every value behind the last exchange is in its final
     * place, so the next pass stops just before that exchange. */
    numCompares = list->count - 1;
    while (numCompares > 0) {
        ListNode *cur_node = list->first;
        int last = 1;
        for (int j = 1; j <= numCompares && cur_node->next != NULL; j++) {
            ListNode *next_node = cur_node->next;
            if (cmp(cur_node->value, next_node->value) > 0) {
                char *tmp = cur_node->value;
                cur_node->value = next_node->value;
                next_node->value = tmp;
                last = j;
            }
            cur_node = next_node;
        }
        numCompares = last - 1;
    }
    return 0;
}

/* Links the chain first..last after *tail (or makes it the chain *head
 * starts, when *tail is null); *tail becomes last.  last->next is left as
 * it was: whoever ends the chain sets it.  Used on locals, which stay in
 * registers once this is inlined. */
static inline void chain_link(ListNode **head, ListNode **tail, ListNode *first,
                              ListNode *last)
{
    first->prev = *tail;
    if (*tail) {
        (*tail)->next = first;
    } else {
        *head = first;
    }
    *tail = last;
}

/* Makes the chain head..tail of count nodes (none when tail is null) the
 * whole of list. */
static inline void chain_close(List *list, ListNode *head, ListNode *tail,
                               int count)
{
    if (tail) {
        tail->next = NULL;
    }
    list->first = head;
    list->last = tail;
    list->count = count;
}

int Split(List *list, List *list1, List *list2, List_compare cmp)
{
    ListNode *node = NULL; /* last node of the run being walked */
    ListNode *next = NULL;
    ListNode *run = NULL; /* first node of that run */
    ListNode *head1 = NULL;
    ListNode *tail1 = NULL;
    ListNode *head2 = NULL;
    ListNode *tail2 = NULL;
    char *pre_value = NULL;
    int run_count = 0;
    int count1 = 0;
    int count2 = 0;
    int flag = 1; /* true: the current run goes to list1, false: list2 */
    /* One list passed as list1 and list2 takes every run, in order. */
    int alternate = list1 != list2;

    if (list == NULL || list1 == NULL || list2 == NULL) {
        puts("error! list or list1 or list2 is NULL");
        return -1;
    }
    if (list1->count != 0 || list2->count != 0) {
        puts("error! list1 or list2 is not empty");
        return -1;
    }
    if (list->first == NULL || list->first->value == NULL) {
        return 0;
    }

    /* Each value is compared with the one before it, in list order, as a
     * node-by-node dealing would; but a run stays linked as it is and is
     * relinked once its end is found, as one chain onto its list.  The
     * heads, tails and counts live in locals until the end, so the
     * comparison calls do not make them reload.  A null value ends the
     * dealing and stays in list with everything after it. */
    node = list->first;
    run = node;
    run_count = 1;
    pre_value = node->value;
    for (;;) {
        int last = 0; /* node is the last one dealt */
        next = node->next;
        last = next == NULL || next->value == NULL;
        if (last || cmp(pre_value, next->value) > 0) {
            /* A run ends: it joins its list, the next run the other. */
            if (flag) {
                chain_link(&head1, &tail1, run, node);
                count1 += run_count;
            } else {
                chain_link(&head2, &tail2, run, node);
                count2 += run_count;
            }
            if (last) {
                break;
            }
            if (alternate) {
                flag = !flag;
            }
            run = next;
            run_count = 0;
        }
        run_count++;
        pre_value = next->value;
        node = next;
    }

    chain_close(list1, head1, tail1, count1);
    if (alternate) {
        chain_close(list2, head2, tail2, count2);
    }
    list->first = next;
    if (next) {
        next->prev = NULL;
    } else {
        list->last = NULL;
    }
    list->count -= count1 + count2;
    return 0;
}

int Merge(List *list, List *list1, List *list2, List_compare cmp)
{
    ListNode *a = NULL; /* head of what is left of list1 */
    ListNode *b = NULL; /* head of what is left of list2 */
    ListNode *start = NULL;
    ListNode *end = NULL;
    ListNode *head = NULL;
    ListNode *tail = NULL;
    int order = 0; /* cmp of the two heads */

    if (list == NULL || list1 == NULL || list2 == NULL) {
        puts("error! list or list1 or list2 is NULL");
        return -1;
    }
    /* Merging a list into itself would move its head to its own end for
     * ever, or link a chain into a cycle. */
    if ((list == list1 && list1->count != 0) ||
        (list == list2 && list2->count != 0)) {
        puts("error! list is list1 or list2");
        return -1;
    }
    if (list->count != 0) {
        puts("error! list is not empty");
    }
    if (list1 == list2) {
        /* Both heads are the same node: whichever wins, that node moves,
         * until the one list is empty. */
        if (list1->count == 0) {
            return 0;
        }
        List_splice_last(list, list1);
        return 1;
    }
    if (list1->count == 0 || list2->count == 0) {
        /* No comparison: the non-empty one, if any, follows as it is. */
        if (list1->count > 0) {
            List_splice_last(list, list1);
        } else if (list2->count > 0) {
            List_splice_last(list, list2);
        }
        return 0;
    }

    /* The heads are compared as they would be if each node moved on its
     * own; the nodes one side wins in a row stay linked as they are and
     * move on as one chain when the other side wins.  The cursors and the
     * result's ends live in locals; both lists end up empty, so every
     * field is settled once at the end. */
    head = list->first;
    tail = list->last;
    a = list1->first;
    b = list2->first;
    order = cmp(a->value, b->value);
    for (;;) {
        if (order < 0) {
            start = a;
            do {
                end = a;
                a = a->next;
            } while (a != NULL && (order = cmp(a->value, b->value)) < 0);
        } else {
            start = b;
            do {
                end = b;
                b = b->next;
            } while (b != NULL && (order = cmp(a->value, b->value)) >= 0);
        }
        chain_link(&head, &tail, start, end);
        if (a == NULL || b == NULL) {
            break;
        }
    }
    /* The rest of the other list, already in order, follows as it is; its
     * last node already ends the chain. */
    start = a ? a : b;
    start->prev = tail;
    tail->next = start;
    list->first = head;
    list->last = a ? list1->last : list2->last;
    list->count += list1->count + list2->count;
    list1->first = list1->last = NULL;
    list1->count = 0;
    list2->first = list2->last = NULL;
    list2->count = 0;
    return 1;
}

List *List_merge_sort(List *list, List_compare cmp)
{
    List *list1 = List_create();
    List *list2 = List_create();

    do {
        Split(list, list1, list2, cmp);
    } while (Merge(list, list1, list2, cmp) == 1);

    List_destroy(list2);
    List_destroy(list1);
    return list;
}

/*
 * Merges positions lo..mid and mid+1..hi through aux, the node at position
 * lo being start; the values must fit a slot.  A stretch cut off by the end
 * of the chain ends there.  Returns the node after the last one merged, so
 * that the next merge of a pass starts there without a walk.
 */
static ListNode *merge_stretches(ListNode *start, char (*aux)[LIST_MERGE_SLOT],
                                 int lo, int mid, int hi, List_compare cmp)
{
    ListNode *node = start;
    int end = lo - 1; /* position of the last node copied out */
    int i = 0;
    int j = 0;

    for (int k = lo; k <= hi && node != NULL; k++) {
        strcpy(aux[k], node->value);
        end = k;
        node = node->next;
    }
    if (mid > end) {
        mid = end;
    }
    if (mid < lo - 1) {
        mid = lo - 1;
    }

    i = lo;
    j = mid + 1;
    node = start;
    for (int k = lo; k <= end; k++) {
        const char *from = NULL;
        if (i > mid) {
            from = aux[j++];
        } else if (j > end) {
            from = aux[i++];
        } else if (cmp(aux[j], aux[i]) < 0) {
            from = aux[j++];
        } else {
            from = aux[i++]; /* ties take the left stretch */
        }
        strcpy(node->value, from);
        node = node->next;
    }
    return node;
}

/* The first value from node on, at most count of them, that is null (1) or
 * does not fit a slot (2); 0 when all fit. */
static int values_misfit(ListNode *node, long count)
{
    for (long k = 0; k < count && node != NULL; k++, node = node->next) {
        if (node->value == NULL) {
            return 1;
        }
        if (strnlen(node->value, LIST_MERGE_SLOT) >= LIST_MERGE_SLOT) {
            return 2;
        }
    }
    return 0;
}

void merge2(List *a, char (*aux)[LIST_MERGE_SLOT], int m, int n, int lo,
            int mid, int hi, List_compare cmp)
{
    ListNode *start = NULL;
    int misfit = 0;

    (void)m; /* the dimensions of aux; the positions alone decide */
    (void)n;
    if (a == NULL) {
        puts("merge2 error: a is NULL!");
        return;
    }
    if (a->count == 0) {
        puts("merge2: length of a is zero, return");
        return;
    }
    if (lo < 0) {
        puts("merge2 error: lo is negative!");
        return;
    }

    start = a->first;
    for (int k = 0; k < lo && start != NULL; k++) {
        start = start->next;
    }
    if (start == NULL || hi < lo) {
        return; /* nothing at those positions */
    }
    misfit = values_misfit(start, (long)hi - lo + 1);
    if (misfit == 1) {
        puts("merge2 error: a value is NULL!");
        return;
    }
    if (misfit == 2) {
        puts("merge2 error: a value is longer than 5 characters!");
        return;
    }
    merge_stretches(start, aux, lo, mid, hi, cmp);
}

List *List_merge_sort2(List *list, List_compare cmp)
{
    MergeSlot *aux = NULL;
    int m = 0;
    int misfit = 0;

    if (list == NULL) {
        return NULL;
    }
    m = list->count;
    if (m <= 1) {
        return list;
    }
    misfit = values_misfit(list->first, m);
    if (misfit == 1) {
        puts("List_merge_sort2: a value is NULL, list not sorted.");
        return list;
    }
    if (misfit == 2) {
        puts("List_merge_sort2: a value is longer than 5 characters, "
             "list not sorted.");
        return list;
    }

    /* On the heap: at 6 bytes per value a long list would overrun the
     * stack. */
    aux = (MergeSlot *)malloc((size_t)m * sizeof *aux);
    DIAG_CHECK_MEM(aux);

    /* Each pass walks the list once: every merge starts at the node where
     * the one before it stopped. */
    for (long len = 1; len < m; len *= 2) {
        ListNode *start = list->first;
        for (long lo = 0; lo < m - len && start != NULL; lo += 2 * len) {
            long mid = lo + len - 1;
            long hi = lo + 2 * len - 1 < m - 1 ? lo + 2 * len - 1 : m - 1;
            start =
                merge_stretches(start, aux, (int)lo, (int)mid, (int)hi, cmp);
        }
    }

    free(aux);
    return list;
error:
    return list;
}
