// SPDX-License-Identifier: MIT
/*
 * contract_limits.cpp - the out-of-line limits of contract_limits.h, in a
 * unit of their own so that the benchmark's loop calls them as it calls the
 * library: nothing of them is inlined into the caller.
 */
#include "contract_limits.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

void limit_report(const char *what)
{
    fprintf(stderr, "limit: %s\n", what);
}

/* One growth step of expand_rate slots, the added slots nulled.  Out of
 * line, so that the push's common path needs no stack frame. */
static __attribute__((noinline)) int limit_grow(DArray *array)
{
    int size = array->max + (int)array->expand_rate;
    void **contents = NULL;
    if (size <= 0) {
        goto error;
    }
    contents = (void **)realloc(array->contents, (size_t)size * sizeof(void *));
    if (contents == NULL) {
        goto error;
    }
    memset(contents + array->max, 0,
           (size_t)(size - array->max) * sizeof(void *));
    array->contents = contents;
    array->max = size;
    return 0;
error:
    limit_report("growth failed");
    return -1;
}

/* The push onto a full array: grow (nothing stored when that fails), then
 * store. */
static __attribute__((noinline)) int limit_push_full(DArray *array, void *el)
{
    if (limit_grow(array) != 0) {
        return -1;
    }
    array->contents[array->end++] = el;
    return array->end >= array->max ? limit_grow(array) : 0;
}

int limit_DArray_push(DArray *array, void *el)
{
    if (array->end >= array->max) {
        return limit_push_full(array, el);
    }
    array->contents[array->end++] = el;
    return array->end >= array->max ? limit_grow(array) : 0;
}

void limit_List_push(List *list, char *value)
{
    ListNode *node = (ListNode *)calloc(1, sizeof(ListNode));
    if (node == NULL) {
        limit_report("out of memory");
        return;
    }
    node->value = value;
    node->prev = list->last;
    if (list->last) {
        list->last->next = node;
    } else {
        list->first = node;
    }
    list->last = node;
    list->count++;
}

char *limit_List_shift(List *list)
{
    if (list == NULL) {
        limit_report("list is null");
        return NULL;
    }
    ListNode *node = list->first;
    if (node == NULL) {
        return NULL;
    }
    list->first = node->next;
    if (list->first) {
        list->first->prev = NULL;
    } else {
        list->last = NULL;
    }
    list->count--;
    char *value = node->value;
    free(node);
    return value;
}
