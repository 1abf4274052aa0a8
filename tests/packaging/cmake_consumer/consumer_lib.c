// SPDX-License-Identifier: MIT
/*
 * consumer_lib.c - a consumer's own library function built on libvesk: the
 * consumer project installs it with an export set of its own.
 */
#include <vesk/darray.h>

int consumer_array_capacity(int wanted);

/* The capacity of a fresh array for `wanted` slots, or -1. */
int consumer_array_capacity(int wanted)
{
    DArray *array = DArray_create(sizeof(int), (size_t)wanted);
    int max = -1;
    if (array != NULL) {
        max = array->max;
        DArray_destroy(array);
    }
    return max;
}
