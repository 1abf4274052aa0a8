// SPDX-License-Identifier: MIT
/*
 * copy_loops - three ways to copy a buffer: a plain indexed loop, Duff's
 * device, and Vell's device.
 *
 * Duff's device unrolls the copy eight times and enters the unrolled body in
 * the middle, through a switch on the remainder count % 8, so the first pass
 * copies the odd bytes and every later pass a full eight.  The case labels
 * sit inside the do-while: a switch may jump to any label in its body, even
 * one nested in a loop.  Vell's device is the same dispatch with the loop
 * written as a label and a conditional goto, which shows what the do-while
 * really does.
 *
 * The program copies 999 bytes each way and checks every copy.  It prints
 * nothing when all is well; the first failed step is reported and the exit
 * status is 1.
 */
#include <string.h>

#include "exit_check.h"
#include "vesk/diag.h"

/* Copies count bytes one by one; returns the number copied (0 for a count
 * of 0 or below). */
static int normal_copy(char *from, char *to, int count)
{
    int i = 0;

    for (i = 0; i < count; i++) {
        to[i] = from[i];
    }

    return i;
}

/*
 * Copies count bytes in passes of eight, the first pass partial.  Returns
 * count.  A count of 0 or below copies nothing (the dispatch alone would
 * enter at the first step and copy eight bytes for 0).
 */
static int duffs_device(char *from, char *to, int count)
{
    int n = 0;

    if (count <= 0) {
        return count;
    }

    /* The number of passes, (count + 7) / 8, without overflowing near
     * INT_MAX. */
    n = (count - 1) / 8 + 1;

    switch (count % 8) {
    case 0:
        do {
            *to++ = *from++;
            [[fallthrough]];
        case 7:
            *to++ = *from++;
            [[fallthrough]];
        case 6:
            *to++ = *from++;
            [[fallthrough]];
        case 5:
            *to++ = *from++;
            [[fallthrough]];
        case 4:
            *to++ = *from++;
            [[fallthrough]];
        case 3:
            *to++ = *from++;
            [[fallthrough]];
        case 2:
            *to++ = *from++;
            [[fallthrough]];
        case 1:
            *to++ = *from++;
        } while (--n > 0);
    }

    return count;
}

/*
 * The same copy as duffs_device, with the loop made of the label `again` on
 * the first step and a conditional jump back to it after the eighth.
 * Returns count; a count of 0 or below copies nothing.
 */
static int vells_device(char *from, char *to, int count)
{
    int n = 0;

    if (count <= 0) {
        return count;
    }

    n = (count - 1) / 8 + 1;

    switch (count % 8) {
    case 0:
again:
        *to++ = *from++;
        [[fallthrough]];
    case 7:
        *to++ = *from++;
        [[fallthrough]];
    case 6:
        *to++ = *from++;
        [[fallthrough]];
    case 5:
        *to++ = *from++;
        [[fallthrough]];
    case 4:
        *to++ = *from++;
        [[fallthrough]];
    case 3:
        *to++ = *from++;
        [[fallthrough]];
    case 2:
        *to++ = *from++;
        [[fallthrough]];
    case 1:
        *to++ = *from++;
        if (--n > 0) {
            goto again;
        }
    }

    return count;
}

/* Returns 1 when the first count bytes of data all equal expects, else 0
 * after an error report naming the first differing position.  The report:
 * "[%d] %c != %c" with the position, the byte found there and expects. */
static int valid_copy(char *data, int count, char expects)
{
    int i = 0;

    for (i = 0; i < count; i++) {
        if (data[i] != expects) {
            DIAG_ERROR("[%d] %c != %c", i, data[i], expects);
            return 0;
        }
    }

    return 1;
}

int main(void)
{
    char from[999];
    char to[999];
    int rc = 0;

    memset(from, 'x', sizeof from);
    memset(to, 'y', sizeof to);
    DIAG_CHECK(valid_copy(to, 999, 'y'), "Not initialized right.");

    rc = normal_copy(from, to, 999);
    DIAG_CHECK(rc == 999, "Normal copy failed: %d", rc);
    DIAG_CHECK(valid_copy(to, 999, 'x'), "Normal copy failed.");

    memset(to, 'y', sizeof to);
    rc = duffs_device(from, to, 999);
    DIAG_CHECK(rc == 999, "Duff's device failed: %d", rc);
    DIAG_CHECK(valid_copy(to, 999, 'x'), "Duff's device failed copy.");

    memset(to, 'y', sizeof to);
    rc = vells_device(from, to, 999);
    DIAG_CHECK(rc == 999, "Vell's device failed: %d", rc);
    DIAG_CHECK(valid_copy(to, 999, 'x'), "Vell's device failed copy.");

    return output_status(0, 1);

error:
    return 1;
}
