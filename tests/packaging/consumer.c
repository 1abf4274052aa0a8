// SPDX-License-Identifier: MIT
/*
 * consumer.c - a C program that uses an installed libvesk the way a user's
 * program would: headers from <prefix>/include, the archive through
 * pkg-config.  It fills and drains a dynamic array, builds, prints,
 * reverses and copies a list, and sorts an array through the three sort
 * adapters (two of them backed by libbsd, which the link must bring).
 */
#include <stdio.h>

#include "vesk/darray.h"
#include "vesk/darray_sorting.h"
#include "vesk/list.h"

static int use_array(void)
{
    DArray *array = NULL;
    int *el = NULL;
    int i = 0;
    long sum = 0;

    array = DArray_create(sizeof(int), 2);
    if (array == NULL) {
        return -1;
    }
    for (i = 0; i < 1000; i++) {
        el = (int *)DArray_new(array);
        if (el == NULL || DArray_push(array, el) != 0) {
            free(el);
            DArray_clear_destroy(array);
            return -1;
        }
        *el = i * i;
    }
    printf("array: end %d max %d\n", array->end, array->max);
    printf("array: slot 999 holds %d\n", *(int *)DArray_get(array, 999));
    for (i = 0; i < 100; i++) {
        el = (int *)DArray_pop(array);
        sum += *el;
        free(el);
    }
    printf("array: popped 100, sum %ld, end %d max %d\n", sum, array->end,
           array->max);
    DArray_clear_destroy(array);
    return 0;
}

static int use_list(void)
{
    List *list = NULL;
    List *copy = NULL;
    char alpha[] = "alpha";
    char beta[] = "beta";
    char gamma[] = "gamma";

    list = List_create();
    if (list == NULL) {
        return -1;
    }
    List_push(list, beta);
    List_push(list, gamma);
    List_unshift(list, alpha);
    printf("list: count %d\n", List_count(list));
    List_print(list);
    List_reverse(list);
    List_print(list);
    copy = List_copy(list);
    if (copy == NULL) {
        List_destroy(list);
        return -1;
    }
    printf("list: shifted %s from the copy, popped %s from the list\n",
           List_shift(copy), List_pop(list));
    printf("list: copy count %d, list count %d\n", List_count(copy),
           List_count(list));
    List_destroy(copy);
    List_destroy(list);
    return 0;
}

/* Comparators receive the addresses of two slots, each holding an int *. */
static int ascending(const void *a, const void *b)
{
    int x = **(int *const *)a;
    int y = **(int *const *)b;
    return (x > y) - (x < y);
}

static int descending(const void *a, const void *b)
{
    return ascending(b, a);
}

static void print_array(const char *label, DArray *array)
{
    int i = 0;
    printf("%s:", label);
    for (i = 0; i < array->end; i++) {
        printf(" %d", *(int *)DArray_get(array, i));
    }
    printf("\n");
}

static int use_sorting(void)
{
    static int values[] = {5, 3, 9, 1, 7};
    DArray *array = NULL;
    int i = 0;
    int rc = 0;

    array = DArray_create(0, 10);
    if (array == NULL) {
        return -1;
    }
    for (i = 0; i < 5; i++) {
        DArray_push(array, &values[i]);
    }
    rc |= DArray_heapsort(array, ascending);
    print_array("heapsort", array);
    rc |= DArray_mergesort(array, descending);
    print_array("mergesort", array);
    rc |= DArray_qsort(array, ascending);
    print_array("qsort", array);
    DArray_destroy(array);
    return rc;
}

int main(void)
{
    if (use_array() != 0 || use_list() != 0) {
        return 1;
    }
    if (use_sorting() != 0) {
        return 1;
    }
    return 0;
}
