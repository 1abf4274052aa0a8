// SPDX-License-Identifier: MIT
/*
 * console_input.h - two small rules the console programs share for reading
 * answers from standard input.
 *
 * Header-only, like diag.h: each program that includes it stays one source
 * unit.
 */
#ifndef VESK_CONSOLE_INPUT_H
#define VESK_CONSOLE_INPUT_H

#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>

/*
 * A failed read is reported with errno only when standard input has a read
 * error.  Otherwise errno is cleared, so that the report says "None"
 * instead of a value left by some earlier, unrelated call: a prompt written
 * to a closed standard output leaves EBADF, and scanning a number beyond the
 * long range leaves ERANGE.  Call it right after the read, before the check.
 */
static inline void clear_errno_unless_read_error(void)
{
    if (!ferror(stdin)) {
        errno = 0;
    }
}

/* A number narrowed to int, saturated at INT_MIN / INT_MAX. */
static inline int int_saturating(long value)
{
    if (value > INT_MAX) {
        return INT_MAX;
    }
    if (value < INT_MIN) {
        return INT_MIN;
    }
    return (int)value;
}

/*
 * The number at the start of text, read as atoi reads it (leading white
 * space, an optional sign, the leading digits; 0 when there are none), but
 * saturated at INT_MIN / INT_MAX where atoi's result would be undefined.
 * errno is left as it was.
 */
static inline int atoi_saturating(const char *text)
{
    int saved_errno = errno;
    long value = strtol(text, NULL, 10);
    errno = saved_errno;
    return int_saturating(value);
}

#endif /* VESK_CONSOLE_INPUT_H */
