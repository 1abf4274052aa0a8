// SPDX-License-Identifier: MIT
/**
 * @file
 * @brief Ordering the string lists of list.h.
 *
 * Every algorithm takes a caller-supplied comparison and passes it two value
 * pointers of the list (merge2 and List_merge_sort2: two slots of their
 * auxiliary array), that is two character strings; strcmp fits.  Only the
 * sign of its result counts.
 *
 * The algorithms differ in what they move:
 *
 * | algorithm                     | what it moves                         |
 * |-------------------------------|---------------------------------------|
 * | List_insert_sorted            | one node added, holding the new value |
 * | List_bubble_sort              | value pointers; nodes stay in place   |
 * | Split, Merge, List_merge_sort | whole nodes, from list to list        |
 * | merge2, List_merge_sort2      | string contents; nodes, pointers stay |
 *
 * Split, Merge and merge2 are exported under those names, without the List_
 * prefix of the other operations: include this header and call Split(),
 * Merge() and merge2().
 * A program that links libvesk must not define functions of its own with
 * these names.
 *
 * The messages of this module are plain lines written with puts on standard
 * output; the reports on standard error come from the list operations it
 * calls, except List_merge_sort2's "Out of memory.".
 */
#ifndef VESK_LIST_SORTING_H
#define VESK_LIST_SORTING_H

#include "vesk/list.h"

#ifdef __cplusplus
extern "C" {
#endif

/** Compares two values: below 0 when a sorts before b, 0 when they sort
 * together, above 0 when a sorts after b. */
typedef int (*List_compare)(const void *a, const void *b);

/** Width of one slot of the auxiliary array of merge2 and List_merge_sort2:
 * a string of at most 5 characters and its terminating zero. */
#define LIST_MERGE_SLOT 6

/**
 * Inserts string into an ordered list, before the first value that compares
 * greater than it (so after the values equal to it), through List_push or
 * List_insert_prev, whose failures they report.  n is the size the caller
 * states for string; it is never measured.  A null list: the line
 * "List_insert_sorted: list is NULL!", then the size test, and nothing is
 * inserted.  n at most 1: the line "List_insert_sorted: string is too
 * small!", nothing inserted.
 */
void List_insert_sorted(List *list, char *string, int n, List_compare cmp);

/**
 * Sorts the list in place, stably, by exchanging the value pointers of
 * neighbouring nodes; no node is made, released or moved.  Returns 0, also
 * for a null list, which is left alone.
 */
int List_bubble_sort(List *list, List_compare cmp);

/**
 * Split (exported without the List_ prefix): deals the ascending runs of
 * list alternately to list1 (runs 1, 3, 5, ...) and list2 (runs 2, 4, ...),
 * each in its order in list; a pair that compares equal continues a run.
 * The nodes move with their values, so nothing is allocated and nothing can
 * fail half-way.  Returns 0, list left empty.  The same list given as
 * list1 and list2 takes every value, in order.  Values must not be null: a
 * null value ends the dealing, and it and every value after it stay in list.
 * Refused with -1, nothing moved: a null argument ("error! list or list1 or
 * list2 is NULL"), a non-empty list1 or list2 ("error! list1 or list2 is not
 * empty").
 */
int Split(List *list, List *list1, List *list2, List_compare cmp);

/**
 * Merge (exported without the List_ prefix): merges list1 and list2, head
 * against head, onto the end of list: while both hold values, list1's head
 * moves when it compares below list2's head, list2's head otherwise (ties
 * included); then the rest of the other list follows as it is.  Nodes move
 * with their values; list1 and list2 are left empty.  A non-empty list
 * writes the line "error! list is not empty" and the merged values follow
 * those already there.  Returns 1 when a comparison was made, 0 when list1
 * or list2 was empty from the start, -1 after the line "error! list or list1
 * or list2 is NULL" when an argument is null (nothing moved).  The same list
 * given as list1 and list2 moves onto list whole, in order, without a call
 * of cmp, and the result is 1 when it held values.  list itself as a non-empty list1 or list2 is refused with -1
 * after the line "error! list is list1 or list2", nothing moved.
 */
int Merge(List *list, List *list1, List *list2, List_compare cmp);

/**
 * Natural merge sort: Split, then Merge, until a pass finds a single run
 * (an ordered list takes one pass).  Not stable: ties are taken from list2.
 * Uses two work lists from List_create and allocates nothing else.  Returns
 * list.  A null list (or a work list that cannot be made) ends the loop
 * after the null-argument lines of Split and Merge; List_destroy then
 * reports a null work list.  Each pass costs O(count), but the number of
 * passes grows with count on unordered input: keep it to short lists.
 */
List *List_merge_sort(List *list, List_compare cmp);

/**
 * merge2 (exported without the List_ prefix): merges the ordered stretches at
 * positions lo..mid and mid+1..hi of a (zero-based, inclusive) through aux,
 * stably (a tie takes the left stretch's string): the strings are copied into
 * slots lo..hi of aux and merged back into the same nodes' value buffers with
 * strcpy; nodes and value pointers do not change.  Positions are found by
 * walking from the first node; a stretch cut off by the end of the list ends
 * there, and a mid outside lo-1..hi is taken as the nearest end of that
 * range.  aux must have at least hi+1 slots (m and n, its dimensions, are not
 * used); every value buffer in the range must hold any value of the range.
 * Nothing changes after a line: "merge2 error: a is NULL!", "merge2: length of
 * a is zero, return", "merge2 error: lo is negative!", "merge2 error: a value
 * is NULL!", "merge2 error: a value is longer than 5 characters!".
 */
void merge2(List *a, char (*aux)[LIST_MERGE_SLOT], int m, int n, int lo,
            int mid, int hi, List_compare cmp);

/**
 * Bottom-up merge sort, stable, in O(count log count): stretches of 1, 2,
 * 4, ... values are merged pairwise as merge2 does, through an auxiliary
 * array of count 6-character slots on the heap.  Nodes and value pointers
 * stay in place; the strings move between the value buffers, so every
 * value must point at a writable buffer able to hold any other value of
 * the list (6 bytes always suffice).  Returns list; a null list gives null
 * and a list of at most one value returns at once.  The list is left as it
 * was after the line "List_merge_sort2: a value is NULL, list not sorted."
 * or "List_merge_sort2: a value is longer than 5 characters, list not
 * sorted.", and after the report "Out of memory." when the array cannot be
 * had.
 */
List *List_merge_sort2(List *list, List_compare cmp);

#ifdef __cplusplus
}
#endif

#endif /* VESK_LIST_SORTING_H */
