// SPDX-License-Identifier: MIT
/**
 * @file
 * @brief A doubly linked list of character-string pointers.
 *
 * The list stores and hands back the pointers it is given; it never copies
 * or compares string contents.  Nodes and the record come from calloc and go
 * back with free; they belong to the list.  Values belong to the caller: the
 * only operation that frees them is List_value_free.
 *
 * Three ways to end a list:
 *
 * | calls                          | when                          |
 * |--------------------------------|-------------------------------|
 * | List_destroy                   | the values live elsewhere     |
 * | List_value_free, List_destroy  | the list owns its values      |
 * | List_clear_destroy             | the values must be left alone |
 *
 * Some operations report through diag.h on stderr, some write a plain line
 * on stdout with puts, some are silent; each contract below says which.
 */
#ifndef VESK_LIST_H
#define VESK_LIST_H

#ifdef __cplusplus
extern "C" {
#endif

/** One node of a List: its two neighbours and the value pointer it holds. */
typedef struct ListNode {
    struct ListNode *next; /**< Null at the last node. */
    struct ListNode *prev; /**< Null at the first node. */
    char *value;           /**< Never owned by the node. */
} ListNode;

/** The list record every operation takes: List_create makes it, List_destroy
 * releases it. */
typedef struct List {
    int count;       /**< Number of nodes reachable from first. */
    ListNode *first; /**< Null exactly when count is 0. */
    ListNode *last;  /**< Null exactly when count is 0. */
} List;

/** Returns a new empty list, or null (silently) when memory runs out. */
List *List_create(void);

/** Frees every node and the record, never the values.  A null list: report
 * "list is NULL!". */
void List_destroy(List *list);

/** Sets every node's value to null; nothing is freed.  A null list: report
 * "list is NULL!". */
void List_clear(List *list);

/** Frees the value of every node; the (now dangling) pointers and the nodes
 * stay, so the list must only be destroyed afterwards.  A null list: the
 * line "List_value_free: list is NULL!" on stdout. */
void List_value_free(List *list);

/** List_clear, then List_destroy: the values are never freed. */
void List_clear_destroy(List *list);

/** Appends value.  When the node cannot be made: report "Out of memory.",
 * list unchanged.  A null list: report "list is NULL!". */
void List_push(List *list, char *value);

/** Inserts value at the front; failures as List_push. */
void List_unshift(List *list, char *value);

/**
 * Inserts value directly before node cur (at the front when cur is the
 * first node, or when cur is null and the list is empty).  Writes
 * "List_insert_prev: calloc failed!" and/or "List_insert_prev: list or cur
 * or value is NULL!" on stdout; a null value is still inserted, a null list
 * or a null cur on a non-empty list inserts nothing.  cur must belong to
 * list (not checked).
 */
void List_insert_prev(List *list, ListNode *cur, char *value);

/** Removes the last node and returns its value; an empty list gives null
 * silently, a null list null after "list is NULL!". */
char *List_pop(List *list);

/** Removes the first node and returns its value; otherwise as List_pop. */
char *List_shift(List *list);

/** Unlinks and frees node (which must belong to list) and returns its value.
 * Null after a report for a null list ("list is NULL!"), a list without ends
 * ("List is empty.") or a null node ("node can't be NULL").  Links that
 * contradict the ends are reported once the end has moved: removing the
 * first node of a longer list whose next is null gives null after "Invalid
 * list, somehow got a first that is NULL.", removing the last node whose
 * prev is null gives null after "Invalid list, somehow got a next that is
 * NULL."; the node is then neither freed nor uncounted. */
char *List_remove(List *list, ListNode *node);

/** Returns a new list holding the same value pointers in the same order (a
 * shallow copy), owned by the caller.  A null list gives null silently; when
 * memory runs out: null after "Out of memory.", the source untouched. */
List *List_copy(List *list);

/**
 * Returns a new list with the values of both lists, which are left empty but
 * still exist.  While both hold values, the head whose pointer is the lower
 * address moves (lista's on a tie); then the rest of lista, then the rest of
 * listb.  Null after a report when a list is null ("one or both of the lists
 * are NULL"), empty ("one or both of the lists don't have a node") or memory
 * runs out ("Out of memory."); both lists are then untouched.
 */
List *List_merge(List *lista, List *listb);

/** Moves the first ceil(count / 2) values into a new list and returns it; the
 * source keeps the rest.  Null after a report for a null list ("list is
 * NULL"), a list of at most one value ("list length <=1") or want of memory
 * ("Out of memory."); the source is then untouched. */
List *List_split(List *list);

/** Reverses the list in place and returns it; a null list gives null after
 * the line "Error! The list is empty." on stdout. */
List *List_reverse(List *list);

/** Returns count; a null list gives 0 after "list is NULL!". */
int List_count(List *list);

/** Prints "value [i] is <value>" for each node on stdout; "list is NULL!" or
 * "list is empty!" for a null or empty list. */
void List_print(List *list);

#ifdef __cplusplus
}
#endif

#endif /* VESK_LIST_H */
