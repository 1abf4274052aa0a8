// SPDX-License-Identifier: MIT
/*
 * darray.cpp - the growable pointer array: creation, growth, shrinking and
 * the operations at both ends.  See darray.h for the contracts.
 */
#include "vesk/darray.h"

#include <string.h>

DArray *DArray_create(size_t element_size, size_t initial_max)
{
    DArray *array = (DArray *)calloc(1, sizeof(DArray));
    DIAG_CHECK_MEM(array);
    array->max = (int)initial_max;
    DIAG_CHECK(array->max > 0, "You must set an initial_max > 0.");

    /* Sized from max, so the block always matches the field. */
    array->contents = (void **)calloc((size_t)array->max, sizeof(void *));
    DIAG_CHECK_MEM(array->contents);

    array->end = 0;
    array->element_size = element_size;
    array->expand_rate = DARRAY_DEFAULT_EXPAND_RATE;
    return array;
error:
    if (array) {
        free(array);
    }
    return NULL;
}

void DArray_destroy(DArray *array)
{
    if (array) {
        if (array->contents) {
            free(array->contents);
        }
        free(array);
    }
}

void DArray_clear(DArray *array)
{
    if (array->element_size > 0) {
        for (int i = 0; i < array->max; i++) {
            if (array->contents[i] != NULL) {
                free(array->contents[i]);
                array->contents[i] = NULL;
            }
        }
    }
    array->end = 0;
}

int DArray_expand(DArray *array)
{
    size_t new_size = (size_t)array->max + array->expand_rate;
    DIAG_CHECK(DArray_resize(array, new_size) == 0,
               "Failed to expand array to new size: %d", (int)new_size);
    return 0;
error:
    return -1;
}

int DArray_contract(DArray *array)
{
    int rate = (int)array->expand_rate;
    int new_size = (array->end < rate ? rate : array->end) + 1;
    return DArray_resize(array, (size_t)new_size);
}

int DArray_push(DArray *array, void *el)
{
    if (array->end >= array->max && DArray_expand(array) != 0) {
        return -1;
    }
    array->contents[array->end] = el;
    array->end++;
    if (array->end >= array->max) {
        return DArray_expand(array);
    }
    return 0;
}

int DArray_unshift(DArray *array, void *el)
{
    if (array->end >= array->max && DArray_expand(array) != 0) {
        return -1;
    }
    /* Slots 0 .. end-1 move up by one in a single overlapping move. */
    memmove(array->contents + 1, array->contents,
            (size_t)array->end * sizeof(void *));
    array->contents[0] = el;
    array->end++;
    if (array->end >= array->max) {
        return DArray_expand(array);
    }
    return 0;
}

void *DArray_pop(DArray *array)
{
    void *el = NULL;
    int rate = 0;
    DIAG_CHECK(array->end - 1 >= 0, "Attempt to pop from array.");

    el = DArray_remove(array, array->end - 1);
    array->end--;
    rate = (int)array->expand_rate;
    if (array->end > rate && array->end % rate != 0) {
        /* A failed shrink only leaves more room than needed. */
        (void)DArray_contract(array);
    }
    return el;
error:
    return NULL;
}

void DArray_clear_destroy(DArray *array)
{
    DArray_clear(array);
    DArray_destroy(array);
}
