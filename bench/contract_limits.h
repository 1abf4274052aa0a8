// SPDX-License-Identifier: MIT
/*
 * contract_limits.h - the least code that still does the work a libvesk
 * operation's contract asks for: the "limit" of the page's headline table.
 *
 * Each limit works on the library's own records (made and released by the
 * library), keeps every step the contract prescribes that costs time on
 * the measured path (the tests, the stores, the growth policy, the calls a
 * user cannot avoid) and drops only what never runs there: the formatting
 * of a report.  libvesk's time over the limit's is the price of the
 * library's code itself; whatever the limit too has to pay is the price of
 * the contract.
 */
#ifndef VESK_BENCH_CONTRACT_LIMITS_H
#define VESK_BENCH_CONTRACT_LIMITS_H

#include "vesk/darray.h"
#include "vesk/list.h"

/* Writes one line naming a failed check on stderr: the limits' stand-in
 * for a report.  Out of line and cold, as a report is. */
void limit_report(const char *what);

/*
 * DArray_push's contract: grow by expand_rate slots with one realloc when
 * the array is full on entry (nothing stored when that fails), store, count
 * the element, and grow again when that filled the last slot; the slots a
 * growth adds are nulled; -1 when a growth fails.  Out of line in its own
 * unit, as the exported DArray_push is for a program linking the library:
 * the call and the record's fields going through memory are the contract's.
 * May skip: the texts of the two reports of a failed growth.
 */
int limit_DArray_push(DArray *array, void *el);

/*
 * DArray_get's contract: test 0 <= i < max on every call and, outside it,
 * report and go on with null.  Inline, as DArray_get is in its header.
 * May skip: the format of the report (a fixed line instead).
 */
static inline void *limit_DArray_get(DArray *array, int i)
{
    if (i < 0 || i >= array->max) {
        limit_report("get past max");
        return NULL;
    }
    return array->contents[i];
}

/*
 * List_push's contract: one zero-filled node from calloc per value (a
 * failed allocation reported, the list unchanged), linked after the last
 * node, the count raised.  Out of line, as the exported List_push is.
 * May skip: the report's text.
 */
void limit_List_push(List *list, char *value);

/*
 * List_shift's contract: a null list reported, an empty one giving null
 * silently; otherwise the first node unlinked (its successor's back link
 * cleared, the ends kept right), the count lowered, the node freed and its
 * value returned.  Out of line, as List_shift is.  May skip: the checks
 * List_remove makes for a list whose links contradict its ends, and the
 * reports' texts.
 */
char *limit_List_shift(List *list);

#endif /* VESK_BENCH_CONTRACT_LIMITS_H */
