// SPDX-License-Identifier: MIT
/*
 * darray_sorting.cpp - the sort adapters of DArray.  See darray_sorting.h
 * for the contracts.
 */
#include "vesk/darray_sorting.h"

#include <bsd/stdlib.h> /* heapsort, mergesort */
#include <stdlib.h>     /* qsort */

int DArray_qsort(DArray *array, DArray_compare cmp)
{
    qsort(array->contents, (size_t)array->end, sizeof(void *), cmp);
    return 0;
}

int DArray_heapsort(DArray *array, DArray_compare cmp)
{
    return heapsort(array->contents, (size_t)array->end, sizeof(void *), cmp);
}

int DArray_mergesort(DArray *array, DArray_compare cmp)
{
    return mergesort(array->contents, (size_t)array->end, sizeof(void *), cmp);
}
