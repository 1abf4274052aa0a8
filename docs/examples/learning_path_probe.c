// SPDX-License-Identifier: MIT
/*
 * learning_path_probe.c - runs libvesk through the steps the learning path
 * draws and prints what it sees, one fact per line, for
 * scripts/draw-learning-path:
 *
 *   darray PHASE STEP END MAX   the array after each operation of
 *                               darray_check's runs (same sizes and order)
 *   links STAGE LIST V1 V2 ...  a list's values, first to last, around
 *                               Split and Merge
 *   pass SORT N V1 V2 ...       a list after each pass of the natural merge
 *                               sort (Split + Merge) and of the bottom-up one
 *                               (merge2 over stretches of 1, 2, 4, ...)
 *   same SORT yes|no            whether those passes ended where the
 *                               library's own sort of the same list ends
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "vesk/darray.h"
#include "vesk/list.h"
#include "vesk/list_sorting.h"

static int by_number(const void *a, const void *b)
{
    int x = atoi((const char *)a);
    int y = atoi((const char *)b);
    return (x > y) - (x < y);
}

static void print_list(const char *head, const List *list)
{
    printf("%s", head);
    for (const ListNode *node = list->first; node != NULL; node = node->next) {
        printf(" %s", (const char *)node->value);
    }
    printf("\n");
}

/* A list of writable 6-byte buffers holding the given numbers. */
static List *numbers_list(const int *values, int count, char (*buffers)[6])
{
    List *list = List_create();
    if (list == NULL) {
        return NULL;
    }
    for (int i = 0; i < count; i++) {
        snprintf(buffers[i], sizeof buffers[i], "%d", values[i]);
        List_push(list, buffers[i]);
    }
    return list;
}

static void print_array(const char *phase, int step, const DArray *array)
{
    printf("darray %s %d %d %d\n", phase, step, array->end, array->max);
}

/* 1000 new elements stored with store (DArray_unshift or DArray_push),
 * the array printed after each; an element the array refused (end did not
 * move) is not owned by it and is freed here. */
static void store_thousand(const char *phase, DArray *array,
                           int (*store)(DArray *, void *))
{
    print_array(phase, 0, array);
    for (int i = 1; i <= 1000; i++) {
        int *el = (int *)DArray_new(array);
        int end_before = array->end;
        if (el == NULL) {
            return;
        }
        store(array, el);
        if (array->end == end_before) {
            free(el);
            return;
        }
        print_array(phase, i, array);
    }
}

/* darray_check's array: created at 100, one expand and two contracts, 1000
 * unshifts, cleared, 1000 pushes and 1000 pops. */
static int darray_runs(void)
{
    DArray *array = DArray_create(sizeof(int), 100);
    if (array == NULL) {
        return 1;
    }
    DArray_expand(array);
    DArray_contract(array);
    DArray_contract(array);
    store_thousand("unshift", array, DArray_unshift);
    DArray_clear(array);
    store_thousand("push", array, DArray_push);
    for (int i = 1; array->end > 0; i++) {
        free(DArray_pop(array));
        print_array("pop", i, array);
    }
    DArray_clear_destroy(array);
    return 0;
}

static const int LINK_VALUES[] = {3, 8, 5, 6, 1, 9, 2};
static const int SORT_VALUES[] = {52, 7, 33, 18, 90, 4, 61, 25, 12, 77, 40, 3};
#define COUNT(a) ((int)(sizeof(a) / sizeof((a)[0])))

static int split_and_merge(void)
{
    char buffers[COUNT(LINK_VALUES)][6];
    List *list = numbers_list(LINK_VALUES, COUNT(LINK_VALUES), buffers);
    List *list1 = List_create();
    List *list2 = List_create();
    if (list == NULL || list1 == NULL || list2 == NULL) {
        return 1;
    }
    print_list("links before list", list);
    Split(list, list1, list2, by_number);
    print_list("links split list1", list1);
    print_list("links split list2", list2);
    Merge(list, list1, list2, by_number);
    print_list("links merged list", list);
    List_destroy(list);
    List_destroy(list1);
    List_destroy(list2);
    return 0;
}

/* One pass of the natural merge sort (the loop body of List_merge_sort);
 * 1 while another pass is needed. */
static int natural_pass(List *list, int pass)
{
    List *list1 = List_create();
    List *list2 = List_create();
    int more = 0;
    (void)pass;
    if (list1 != NULL && list2 != NULL) {
        Split(list, list1, list2, by_number);
        more = Merge(list, list1, list2, by_number) == 1;
    }
    List_destroy(list1);
    List_destroy(list2);
    return more;
}

/* Pass number pass of the bottom-up sort (as List_merge_sort2 does it):
 * merge2 over the stretches of 2^(pass-1) values; 1 while another pass is
 * needed. */
static int bottom_up_pass(List *list, int pass)
{
    char aux[COUNT(SORT_VALUES)][LIST_MERGE_SLOT];
    int m = list->count;
    int len = 1 << (pass - 1);
    for (int lo = 0; lo < m - len; lo += 2 * len) {
        int hi = lo + 2 * len - 1 < m - 1 ? lo + 2 * len - 1 : m - 1;
        merge2(list, aux, m, LIST_MERGE_SLOT, lo, lo + len - 1, hi, by_number);
    }
    return 2 * len < m;
}

/* Prints the list after each pass, then whether the passes ended where the
 * library's own sort of the same values ends. */
static int print_passes(const char *name, int (*pass)(List *, int),
                        List *(*sort)(List *, List_compare))
{
    char buffers[COUNT(SORT_VALUES)][6];
    char theirs_buffers[COUNT(SORT_VALUES)][6];
    List *list = numbers_list(SORT_VALUES, COUNT(SORT_VALUES), buffers);
    List *theirs =
        numbers_list(SORT_VALUES, COUNT(SORT_VALUES), theirs_buffers);
    int same = 1;
    if (list == NULL || theirs == NULL) {
        return 1;
    }
    printf("pass %s 0", name);
    print_list("", list);
    for (int n = 1, more = 1; more; n++) {
        more = pass(list, n);
        printf("pass %s %d", name, n);
        print_list("", list);
    }
    sort(theirs, by_number);
    for (ListNode *a = list->first, *b = theirs->first; a || b;
         a = a->next, b = b->next) {
        if (!a || !b || strcmp(a->value, b->value) != 0) {
            same = 0;
            break;
        }
    }
    printf("same %s %s\n", name, same ? "yes" : "no");
    List_destroy(list);
    List_destroy(theirs);
    return 0;
}

int main(void)
{
    return darray_runs() || split_and_merge() ||
           print_passes("natural", natural_pass, List_merge_sort) ||
           print_passes("bottom-up", bottom_up_pass, List_merge_sort2);
}
