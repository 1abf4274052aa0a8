// SPDX-License-Identifier: MIT
/**
 * @file
 * @brief Sorting the used slots of a DArray in place.
 *
 * Three adapters of one shape hand the slot block, contents[0 .. end-1],
 * to a library sort routine: the C library's qsort, and heapsort and
 * mergesort from libbsd (consumers of libvesk link libbsd through the
 * library).  The routines reorder the pointers in the slots; the elements
 * they point at are neither moved nor copied, and the free slots from end
 * up are not touched.
 *
 * The comparator receives the addresses of two slots, that is pointers to
 * element pointers: a comparator of int elements reads the slot for the
 * element pointer, then the int through it.  A null slot below end reaches
 * it as the address of a null pointer.
 *
 * The adapters add nothing of their own: they do not check the array and
 * write no reports.  array must not be null, and end not negative (DArray
 * keeps it so).
 */
#ifndef VESK_DARRAY_SORTING_H
#define VESK_DARRAY_SORTING_H

#include "vesk/darray.h"

#ifdef __cplusplus
extern "C" {
#endif

/** The comparator, shaped as qsort's: below 0, 0 or above 0 when the slot a
 * points at sorts before, together with or after the one b points at. */
typedef int (*DArray_compare)(const void *a, const void *b);

/** Sorts the used slots with qsort, not stably.  Returns 0: qsort cannot
 * fail. */
int DArray_qsort(DArray *array, DArray_compare cmp);

/** Sorts the used slots with libbsd's heapsort, not stably, in place.
 * Returns its result: 0, or -1 with errno set by it. */
int DArray_heapsort(DArray *array, DArray_compare cmp);

/** Sorts the used slots with libbsd's mergesort, stably; the routine takes
 * working memory of its own.  Returns its result: 0, or -1 with errno set
 * by it (ENOMEM when that memory cannot be had). */
int DArray_mergesort(DArray *array, DArray_compare cmp);

#ifdef __cplusplus
}
#endif

#endif /* VESK_DARRAY_SORTING_H */
