// SPDX-License-Identifier: MIT
/*
 * darray_check - drives one dynamic array through ten cases that build on
 * one another, and times 1000 front insertions into the linked list against
 * 1000 into the array.
 *
 * The cases share the globals below and must run in order: each one starts
 * from the state the previous one left behind.
 */
#include <time.h>

#include "minunit.h"
#include "vesk/darray.h"
#include "vesk/list.h"

static DArray *array = NULL;
static int *val1 = NULL;
static int *val2 = NULL;

/* Milliseconds between two clock() readings (one tick is a microsecond). */
static double elapsed_ms(clock_t start, clock_t end)
{
    return (double)(end - start) * 1000.0 / 1000000.0;
}

static const char *test_create()
{
    array = DArray_create(sizeof(int), 100);
    SUITE_ASSERT(array != NULL, "DArray_create failed.");
    SUITE_ASSERT(array->contents != NULL, "contents are wrong in darray");
    SUITE_ASSERT(array->end == 0, "end isn't at the right spot.");
    SUITE_ASSERT(array->element_size == sizeof(int), "element size is wrong.");
    SUITE_ASSERT(array->max == 100, "wrong max length on initial size");
    return NULL;
}

static const char *test_new()
{
    val1 = (int *)DArray_new(array);
    SUITE_ASSERT(val1 != NULL, "failed to make a new element");
    val2 = (int *)DArray_new(array);
    SUITE_ASSERT(val2 != NULL, "failed to make a new element");
    return NULL;
}

static const char *test_set()
{
    DArray_set(array, 0, val1);
    DArray_set(array, 1, val2);
    return NULL;
}

static const char *test_get()
{
    SUITE_ASSERT(DArray_get(array, 0) == val1, "Wrong first value.");
    SUITE_ASSERT(DArray_get(array, 1) == val2, "Wrong second value.");
    return NULL;
}

static const char *test_remove()
{
    int *val_check = (int *)DArray_remove(array, 0);
    SUITE_ASSERT(val_check != NULL, "Should not get NULL.");
    SUITE_ASSERT(*val_check == *val1, "Should get the first value.");
    SUITE_ASSERT(DArray_get(array, 0) == NULL, "Should be gone.");
    free(val_check);

    val_check = (int *)DArray_remove(array, 1);
    SUITE_ASSERT(val_check != NULL, "Should not get NULL.");
    SUITE_ASSERT(*val_check == *val2, "Should get the first value.");
    SUITE_ASSERT(DArray_get(array, 1) == NULL, "Should be gone");
    free(val_check);
    return NULL;
}

static const char *test_expand_contract()
{
    int old_max = array->max;
    printf("%s%d%s\n", "array->max is ", old_max,
           " before expand and contract");
    DArray_expand(array);
    SUITE_ASSERT((unsigned int)array->max == old_max + array->expand_rate,
                 "Wrong size after expand.");

    DArray_contract(array);
    SUITE_ASSERT((unsigned int)array->max == array->expand_rate + 1,
                 "Should stay at the expand_rate at least.");

    DArray_contract(array);
    SUITE_ASSERT((unsigned int)array->max == array->expand_rate + 1,
                 "Should stay at the expand_rate at least.");
    printf("%s%d%s\n", "array->max is ", array->max, " after contract");
    return NULL;
}

static const char *test_unshift()
{
    List *list = List_create();
    clock_t start = 0;
    int stored_before = 0;

    /* Without a list there is nothing to time: every insertion would only
     * report the null list. */
    SUITE_ASSERT(list != NULL, "List_create failed.");
    start = clock();
    for (int i = 0; i < 1000; i++) {
        List_unshift(list, (char *)"test1 data");
    }
    printf("%.2f%s\n", elapsed_ms(start, clock()),
           " ms have passed since the beginning of the List_unshift.");
    /* The values are one literal: release the nodes, leave the values. */
    List_clear_destroy(list);

    start = clock();
    for (int i = 0; i < 1000; i++) {
        int *el = (int *)DArray_new(array);
        /* A missing element is reported, not stored through. */
        SUITE_ASSERT(el != NULL, "failed to make a new element");
        *el = 123;
        stored_before = array->end;
        DArray_unshift(array, el);
        if (array->end == stored_before) {
            free(el); /* the growth on entry failed: not stored, not owned */
        }
    }
    printf("%.2f%s\n", elapsed_ms(start, clock()),
           " ms have passed since the beginning of the DArray_unshift.");

    SUITE_ASSERT(array->max == 1201, "Wrong max size.");
    DArray_clear(array);
    return NULL;
}

static const char *test_push_pop()
{
    int stored_before = 0;

    for (int i = 0; i < 1000; i++) {
        int *el = (int *)DArray_new(array);
        SUITE_ASSERT(el != NULL, "failed to make a new element");
        *el = i * 333;
        stored_before = array->end;
        DArray_push(array, el);
        if (array->end == stored_before) {
            free(el); /* the growth on entry failed: not stored, not owned */
        }
    }
    SUITE_ASSERT(array->max == 1201, "Wrong max size.");

    for (int i = 999; i >= 0; i--) {
        int *el = (int *)DArray_pop(array);
        SUITE_ASSERT(el != NULL, "Shouldn't get a NULL.");
        SUITE_ASSERT(*el == i * 333, "Wrong value");
        free(el);
    }
    return NULL;
}

static const char *test_resize()
{
    for (int i = 301; i < 310; i++) {
        DArray_resize(array, (size_t)i);
        puts(array->max == i ? "test_resize passed!" : "test_resize failed!");
    }
    return NULL;
}

static const char *test_destroy()
{
    DArray_destroy(array);
    array = NULL;
    return NULL;
}

static const char *all_tests()
{
    SUITE_START();
    SUITE_RUN(test_create);
    SUITE_RUN(test_new);
    SUITE_RUN(test_set);
    SUITE_RUN(test_get);
    SUITE_RUN(test_remove);
    SUITE_RUN(test_expand_contract);
    SUITE_RUN(test_unshift);
    SUITE_RUN(test_push_pop);
    SUITE_RUN(test_resize);
    SUITE_RUN(test_destroy);
    return NULL;
}

SUITE_MAIN(all_tests)
