// SPDX-License-Identifier: MIT
/*
 * bounded_copy - a string copy that is told the size of both arrays.
 *
 * copy() trusts the source to be terminated and the destination to be big
 * enough; nothing stops it running past either.  safercopy() takes the
 * number of characters it may read and the size of the destination, so it
 * can neither overrun the destination nor leave it unterminated, and it
 * refuses sizes that make no sense.  main() copies a ten-digit string into
 * an eight-character array, then checks that the two bad calls are refused.
 */

/* The null-pointer assertion in safercopy is part of what this program
 * shows, so it stays in every build, release builds included. */
#undef NDEBUG
#include <assert.h>
#include <stddef.h>

#include "exit_check.h"
#include "vesk/diag.h"

/* The unbounded copy, for comparison: characters up to and including the
 * source's terminator, whatever the size of the destination.  Not called. */
[[maybe_unused]] static void copy(char *to, const char *from)
{
    int i = 0;

    while ((to[i] = from[i]) != '\0') {
        ++i;
    }
}

/*
 * Copies the first min(from_len, to_len - 1) characters of from into to
 * (terminators among them included: it counts, it does not look for the
 * end of a string) and stores a terminator at to[to_len - 1].  The
 * destination positions between the copied characters and that terminator
 * keep what they held.  Returns 1 after a copy, -1 without touching to when
 * from_len < 0 or to_len <= 0.  Neither pointer may be null (asserted).
 * The assertion, first of all: assert(from != NULL && to != NULL && "from
 * and to can't be NULL"), whose expression is the failure's text.
 */
static int safercopy(int from_len, const char *from, int to_len, char *to)
{
    int i = 0;
    int limit = 0;

    assert(from != NULL && to != NULL && "from and to can't be NULL");

    if (from_len < 0 || to_len <= 0) {
        return -1;
    }

    /* The smaller of from_len and to_len - 1, worked out once the sizes are
     * known to be sound (to_len - 1 would overflow for INT_MIN). */
    limit = to_len > from_len ? from_len : to_len - 1;

    for (i = 0; i < limit; i++) {
        to[i] = from[i];
    }

    to[to_len - 1] = '\0';

    return 1;
}

int main(void)
{
    char from[] = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', '\0'};
    char to[] = {'0', '1', '2', '3', '4', '5', '6', '\0'};
    int from_len = (int)sizeof from;
    int to_len = (int)sizeof to;
    int rc = 0;

    DIAG_DEBUG("Copying '%s':%d to '%s':%d", from, from_len, to, to_len);

    rc = safercopy(from_len, from, to_len, to);
    DIAG_CHECK(rc > 0, "Failed to safercopy.");
    DIAG_CHECK(to[to_len - 1] == '\0', "String not terminated.");

    DIAG_DEBUG("Result is: '%s':%d", to, to_len);

    /* Both of these must be refused and leave to as it is. */
    rc = safercopy(from_len * -1, from, to_len, to);
    DIAG_CHECK(rc == -1, "safercopy should fail #1");
    DIAG_CHECK(to[to_len - 1] == '\0', "String not terminated.");

    rc = safercopy(from_len, from, 0, to);
    DIAG_CHECK(rc == -1, "safercopy should fail #2");
    DIAG_CHECK(to[to_len - 1] == '\0', "String not terminated.");

    return output_status(0, 1);

error:
    return 1;
}
