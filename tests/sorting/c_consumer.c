// SPDX-License-Identifier: MIT
/* c_consumer.c - a C unit using both sorting headers and libvesk. */
#include <stdio.h>
#include <string.h>

#include "vesk/darray_sorting.h"
#include "vesk/list_sorting.h"

// Sorts a DArray of int pointers and a List of texts from plain C, and prints each resulting order
// into one buffer so that a caller can check them as a single string. The array is sorted twice in
// place, the second sort starting from the first one's result. A failed step jumps to the shared
// cleanup.
int c_consumer_sorts(char *out, int size);

static int ascending(const void *a, const void *b)
{
    // The array sorts hand over slot addresses, so two reads lead to the number.
    int x = **(int *const *)a;
    int y = **(int *const *)b;
    // Compares instead of subtracting, which could overflow: 1 and 3 give 0 - 1 = -1.
    return (x > y) - (x < y);
}

static int descending(const void *a, const void *b)
{
    return ascending(b, a);
}

static int by_text(const void *a, const void *b)
{
    // The list sort hands over the values themselves.
    return strcmp((const char *)a, (const char *)b);
}

/* Sorts 2, 3, 1 both ways and the list c, a, b; writes the orders to out.
 * Returns 0, or -1 when something could not be made or sorted. */
int c_consumer_sorts(char *out, int size)
{
    static int numbers[] = {2, 3, 1};
    // Writable and six bytes each, because the list sort copies texts between these buffers.
    char c[6] = "c", a[6] = "a", b[6] = "b";
    DArray *array = DArray_create(0, 10);
    List *list = List_create();
    int rc = -1;
    int used = 0;

    if (array == NULL || list == NULL) {
        goto done;
    }
    for (int i = 0; i < 3; i++) {
        DArray_push(array, &numbers[i]);
    }
    List_push(list, c);
    List_push(list, a);
    List_push(list, b);

    if (DArray_heapsort(array, ascending) != 0) {
        goto done;
    }
    used += snprintf(out + used, (size_t)(size - used), "heapsort %d %d %d; ",
                     *(int *)array->contents[0], *(int *)array->contents[1],
                     *(int *)array->contents[2]);
    if (DArray_mergesort(array, descending) != 0) {
        goto done;
    }
    used += snprintf(out + used, (size_t)(size - used), "mergesort %d %d %d; ",
                     *(int *)array->contents[0], *(int *)array->contents[1],
                     *(int *)array->contents[2]);
    if (List_merge_sort2(list, by_text) != list) {
        goto done;
    }
    snprintf(out + used, (size_t)(size - used), "list %s %s %s",
             list->first->value, list->first->next->value, list->last->value);
    rc = 0;
done:
    DArray_destroy(array);
    if (list != NULL) {
        List_destroy(list);
    }
    return rc;
}
