// SPDX-License-Identifier: MIT
/*
 * containers_tour.c - libvesk from a C program of your own: a dynamic array
 * that owns its int elements, sorted through the qsort adapter; a list of
 * strings that it does not own, sorted two ways; and one failed operation,
 * to show what a report looks like.
 *
 * From the project root, after a build:
 *   cc -std=c11 -Wall -Isrc docs/examples/containers_tour.c build/libvesk.a \
 *      -lbsd -o build/containers_tour && ./build/containers_tour
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "vesk/darray.h"
#include "vesk/darray_sorting.h"
#include "vesk/list.h"
#include "vesk/list_sorting.h"

/* The array comparator gets the addresses of two slots: each slot holds a
 * pointer to an int element. */
static int int_slots_ascending(const void *a, const void *b)
{
    int x = **(int *const *)a;
    int y = **(int *const *)b;
    return (x > y) - (x < y);
}

/* The list comparators get two values, that is two strings. */
static int strings_ascending(const void *a, const void *b)
{
    return strcmp((const char *)a, (const char *)b);
}

static int array_part(void)
{
    static const int values[] = {42, 7, 19, 3, 25};
    DArray *array = NULL;
    int *el = NULL;
    int i = 0;

    /* element_size 4: DArray_new makes the elements, and
     * DArray_clear_destroy frees them with the array. */
    array = DArray_create(sizeof(int), 8);
    if (array == NULL) {
        return -1;
    }
    for (i = 0; i < 5; i++) {
        el = (int *)DArray_new(array);
        if (el == NULL) {
            DArray_clear_destroy(array);
            return -1;
        }
        *el = values[i];
        if (DArray_push(array, el) != 0) {
            free(el);
            DArray_clear_destroy(array);
            return -1;
        }
    }
    DArray_qsort(array, int_slots_ascending);

    printf("array: end %d, max %d, sorted:", array->end, array->max);
    for (i = 0; i < array->end; i++) {
        printf(" %d", *(int *)DArray_get(array, i));
    }
    printf("\n");

    /* Popping hands an element back to the caller, who frees it. */
    el = (int *)DArray_pop(array);
    printf("array: popped %d, end now %d\n", *el, array->end);
    free(el);

    DArray_clear_destroy(array);
    return 0;
}

static int list_part(void)
{
    /* List_merge_sort2 moves string contents between the value buffers, so
     * the values are writable 6-byte buffers of at most 5 characters. */
    char words[4][6] = {"pear", "fig", "apple", "kiwi"};
    List *list = NULL;
    int i = 0;

    list = List_create();
    if (list == NULL) {
        return -1;
    }
    for (i = 0; i < 4; i++) {
        List_push(list, words[i]);
    }
    List_print(list);

    List_bubble_sort(list, strings_ascending);
    printf("bubble sort: %s %s ... %s (count %d)\n", list->first->value,
           list->first->next->value, list->last->value, List_count(list));

    List_reverse(list);
    List_merge_sort2(list, strings_ascending);
    List_print(list);

    /* The values live in words[]: the list must leave them alone. */
    List_clear_destroy(list);
    return 0;
}

int main(void)
{
    DArray *empty = NULL;

    if (array_part() != 0 || list_part() != 0) {
        fprintf(stderr, "containers_tour: out of memory\n");
        return 1;
    }

    /* A refused operation writes one report on standard error and returns
     * its failure value; the program decides what to do next. */
    empty = DArray_create(0, 1);
    if (empty == NULL) {
        return 1;
    }
    if (DArray_pop(empty) == NULL) {
        printf("pop from an empty array gave null\n");
    }
    DArray_destroy(empty);
    return 0;
}
