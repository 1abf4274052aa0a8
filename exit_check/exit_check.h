// SPDX-License-Identifier: MIT
/*
 * exit_check.h - the exit status of a program whose printed output may not
 * have arrived.  Shared by the programs and the hardware model's harness
 * (target vesk::exit_check).
 *
 * Standard output is buffered when it is not a terminal: printf only fills
 * the buffer, and the write that fails on a full disk, a closed pipe or a
 * closed descriptor comes when the buffer is written, at the latest by
 * exit, after the status is settled and without a word.  A program that
 * ends through output_status writes its buffer first and so can tell from
 * the stream whether everything it printed arrived.
 */
#ifndef VESK_EXIT_CHECK_H
#define VESK_EXIT_CHECK_H

#include <stdio.h>

/* Writes out what standard output holds and returns status when every
 * write to the stream succeeded, otherwise failure (the program's own
 * failure status).  Reports nothing: the status tells. */
static inline int output_status(int status, int failure)
{
    if (fflush(stdout) != 0 || ferror(stdout)) {
        return failure;
    }
    return status;
}

#endif /* VESK_EXIT_CHECK_H */
