// SPDX-License-Identifier: MIT
/*
 * shlib.c - a consumer's shared object with the static libvesk linked into
 * it (which needs position-independent archive code).  Its one entry,
 * shlib_run, builds an array and a list, sorts the array through libbsd's
 * heapsort and prints both; loader.c opens the object and calls it.
 */
#include <stdio.h>
#include <string.h>

#include "vesk/darray.h"
#include "vesk/darray_sorting.h"
#include "vesk/list.h"

static int by_text(const void *a, const void *b)
{
    return strcmp(*(const char *const *)a, *(const char *const *)b);
}

/* Exported by name, also when the object is built with hidden visibility. */
__attribute__((visibility("default"))) int shlib_run(void)
{
    static char *words[] = {"pear", "apple", "fig"};
    DArray *array = NULL;
    List *list = NULL;
    int i = 0;
    int rc = -1;

    array = DArray_create(0, 4);
    list = List_create();
    if (array == NULL || list == NULL) {
        goto error;
    }
    for (i = 0; i < 3; i++) {
        if (DArray_push(array, words[i]) != 0) {
            goto error;
        }
        List_push(list, words[i]);
    }
    if (DArray_heapsort(array, by_text) != 0) {
        goto error;
    }
    printf("shlib: array sorted:");
    for (i = 0; i < array->end; i++) {
        printf(" %s", (char *)DArray_get(array, i));
    }
    printf("\nshlib: list of %d\n", List_count(list));
    List_print(list);
    rc = 0;
error:
    if (list != NULL) {
        List_destroy(list);
    }
    if (array != NULL) {
        DArray_destroy(array);
    }
    return rc;
}
