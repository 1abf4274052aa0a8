// SPDX-License-Identifier: MIT
/**
 * @file
 * @brief A growable array of untyped pointers.
 *
 * The array grows in steps of `expand_rate` (300) slots whenever an insertion
 * fills it, so one slot above the elements is always free, and it shrinks
 * back to one free slot above its elements as they are popped (never below
 * expand_rate + 1 = 301 slots).  With a non-zero `element_size` the array
 * makes zero-filled elements of that size (DArray_new) and frees the
 * elements it holds when cleared; with 0 it only stores the caller's
 * pointers.
 *
 * Ownership: the record and the slot block belong to the array and go with
 * DArray_destroy.  Elements belong to the caller, except that DArray_clear
 * and DArray_clear_destroy free every non-null slot when element_size is not
 * 0, so such an array must hold only separately allocated blocks or nulls.
 *
 * Every failure writes one report in the format of diag.h.  Five small
 * operations are defined inline here, so each file that includes the header
 * has its own copy and their reports name this header.
 */
#ifndef VESK_DARRAY_H
#define VESK_DARRAY_H

#include <stddef.h>
#include <stdlib.h>

#include "vesk/diag.h"

#ifdef __cplusplus
extern "C" {
#endif

/** The array record every operation takes: DArray_create makes it,
 * DArray_destroy releases it. */
typedef struct DArray {
    int end;             /**< Slots in use: elements are in 0 to end-1. */
    int max;             /**< Slots allocated in contents. */
    size_t element_size; /**< Size DArray_new makes; 0: array owns none. */
    size_t expand_rate;  /**< Growth step and shrink floor; always 300. */
    void **contents;     /**< The max slots. */
} DArray;

/** Growth step of every array; also the floor below which it never shrinks. */
#define DARRAY_DEFAULT_EXPAND_RATE 300

/**
 * Creates an empty array of initial_max null slots that makes elements of
 * element_size bytes (0: makes and owns none).  Returns the array, or null
 * after a report when initial_max is not above 0 (as a 32-bit int) or memory
 * runs out.  The caller releases it with DArray_destroy.  The reports: "You
 * must set an initial_max > 0." and "Out of memory.".
 */
DArray *DArray_create(size_t element_size, size_t initial_max);

/** Releases the slot block and the record, never the elements.  Null is
 * ignored. */
void DArray_destroy(DArray *array);

/** When element_size is not 0, frees every non-null slot (slots 0 to max-1)
 * and nulls it; in any case sets end to 0.  max and the block stay. */
void DArray_clear(DArray *array);

/** Grows the block by expand_rate slots.  Returns 0, or -1 after two reports
 * (the resize step's and "Failed to expand array to new size: %d"), with the
 * array unchanged. */
int DArray_expand(DArray *array);

/** Resizes the block to one slot above max(end, expand_rate).  Returns 0, or
 * -1 after the resize step's report, with the array unchanged. */
int DArray_contract(DArray *array);

/** Inserts el in front of every element.  Returns 0, or -1 when a growth step
 * failed (nothing is stored when the array was full on entry; when the final
 * growth fails, el is stored and the array is left full). */
int DArray_unshift(DArray *array, void *el);

/** Appends el.  Returns 0, or -1 when a growth step failed, with the same
 * rule as DArray_unshift on whether el was stored. */
int DArray_push(DArray *array, void *el);

/** Removes and returns the last element (null when that slot held null), and
 * shrinks the block when end stays above expand_rate and off a multiple of
 * it.  An empty array gives null after the report "Attempt to pop from
 * array.". */
void *DArray_pop(DArray *array);

/** DArray_clear, then DArray_destroy. */
void DArray_clear_destroy(DArray *array);

/**
 * Stores el in slot i (0 <= i < max), overwriting without freeing, and moves
 * end up to i + 1 when i is at or above it.  Outside that range: the report
 * "darray attempt to set past max" and nothing is stored.
 */
static inline void DArray_set(DArray *array, int i, void *el)
{
    DIAG_CHECK(i >= 0 && i < array->max, "darray attempt to set past max");
    if (i >= array->end) {
        array->end = i + 1;
    }
    array->contents[i] = el;
    return;
error:
    return;
}

/** Returns the pointer in slot i (0 <= i < max), whatever end is; outside
 * that range, null after the report "darray attempt to get past max". */
static inline void *DArray_get(DArray *array, int i)
{
    DIAG_CHECK(i >= 0 && i < array->max, "darray attempt to get past max");
    return array->contents[i];
error:
    return NULL;
}

/** Takes the pointer out of slot i, nulls the slot and returns the pointer;
 * end does not change.  i must lie in 0 .. max-1 (not checked). */
static inline void *DArray_remove(DArray *array, int i)
{
    void *el = array->contents[i];
    array->contents[i] = NULL;
    return el;
}

/** Returns a new zero-filled element of element_size bytes, owned by the
 * caller until it is stored; null without a report when calloc fails, and
 * null after "Can't use DArray_new on 0 size darrays." when element_size is
 * 0.  The element is not stored in the array. */
static inline void *DArray_new(DArray *array)
{
    DIAG_CHECK(array->element_size > 0,
               "Can't use DArray_new on 0 size darrays.");
    return calloc(1, array->element_size);
error:
    return NULL;
}

/**
 * Reallocates the slot block to newsize slots, nulling the slots added; end
 * is not moved, so newsize must stay above end.  Returns 0, or -1 after a
 * report ("The newsize must be > 0." when newsize is not above 0 as a 32-bit
 * int, "Out of memory."), with max and contents as they were.
 */
static inline int DArray_resize(DArray *array, size_t newsize)
{
    int size = (int)newsize;
    void **contents = NULL;
    DIAG_CHECK(size > 0, "The newsize must be > 0.");
    contents = (void **)realloc(array->contents, (size_t)size * sizeof(void *));
    DIAG_CHECK_MEM(contents);
    if (size > array->max) {
        memset(contents + array->max, 0,
               (size_t)(size - array->max) * sizeof(void *));
    }
    array->contents = contents;
    array->max = size;
    return 0;
error:
    return -1;
}

#ifdef __cplusplus
}
#endif

#endif /* VESK_DARRAY_H */
