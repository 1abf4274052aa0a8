// SPDX-License-Identifier: MIT
/**
 * @file
 * @brief A tiny check harness that turns one source file into a check
 * program.
 *
 * Case functions take no arguments and return null when they pass or their
 * failure message (a literal, never freed).  The suite function starts with
 * SUITE_START(), runs each case with SUITE_RUN(case) and returns null after
 * the last one; the first failing case ends it with that case's message.
 * SUITE_MAIN(suite) defines main: banner, suite, verdict, count line, exit
 * status 0 (all passed) or 1.
 *
 * Two forms share that logic.  The default one (darray_check's) counts in
 * tests_run_globel and writes a debug report at the start of main and before
 * each case.  Defining MINUNIT_PLUGIN_FORM before the include selects the
 * plugin_check form: counter tests_run, no debug reports, its own banner and
 * count line.
 *
 * The counter is defined here, so a check program is one source file.
 */
#ifndef VESK_MINUNIT_H
#define VESK_MINUNIT_H

#include <stdio.h>
#include <stdlib.h>

#include "vesk/diag.h"

/** Declares the suite's message holder; the first statement of a suite. */
#define SUITE_START() const char *message = NULL

/** Inside a case: when test is false, an error report with the message as
 * its format, then the case returns the message.  errno is not touched. */
#define SUITE_ASSERT(test, msg)                                                \
    do {                                                                       \
        if (!(test)) {                                                         \
            DIAG_ERROR(msg);                                                   \
            return msg;                                                        \
        }                                                                      \
    } while (0)

/** Prints the verdict and ends the process with the matching status.  A
 * verdict that could not be written (a full disk, a closed pipe) is no pass:
 * the status is then 1 as well. */
#define MINUNIT_VERDICT_AND_EXIT_(result, count_format, counter)               \
    do {                                                                       \
        int minunit_failed_ = (result) != NULL;                                \
        if (minunit_failed_) {                                                 \
            printf("FAILED: %s\n", (result));                                  \
        } else {                                                               \
            printf("ALL TESTS PASSED\n");                                      \
        }                                                                      \
        printf(count_format, (counter));                                       \
        if (fflush(stdout) != 0 || ferror(stdout)) {                           \
            minunit_failed_ = 1;                                               \
        }                                                                      \
        exit(minunit_failed_ ? 1 : 0);                                         \
    } while (0)

/** The program's name for the banner; a program may be started without. */
#define MINUNIT_PROGRAM_NAME_(argc, argv)                                      \
    ((argc) > 0 && (argv)[0] != NULL ? (argv)[0] : "")

#ifndef MINUNIT_PLUGIN_FORM

/** The default form's count of the cases run so far. */
int tests_run_globel;

/** Inside the suite: a two-line debug report naming the case, then the case;
 * a failure returns its message from the suite at once. */
#define SUITE_RUN(test)                                                        \
    do {                                                                       \
        DIAG_DEBUG("\n-----%s", " " #test);                                    \
        message = test();                                                      \
        tests_run_globel++;                                                    \
        if (message) {                                                         \
            return message;                                                    \
        }                                                                      \
    } while (0)

/** Defines main: a debug report naming the program, the banner lines
 * "----" and "ARGC test RUNNING: PROGRAM", the suite name(), then the
 * verdict ("ALL TESTS PASSED" or "FAILED: MESSAGE"), the count line
 * "Function tests run: COUNT." and exit status 0 when every case passed,
 * else 1. */
#define SUITE_MAIN(name)                                                       \
    int main(int argc, char *argv[])                                           \
    {                                                                          \
        const char *program = MINUNIT_PROGRAM_NAME_(argc, argv);               \
        const char *result = NULL;                                             \
        DIAG_DEBUG("----- RUNNING: %s", program);                              \
        printf("----\n%d test RUNNING: %s\n", argc, program);                  \
        result = name();                                                       \
        MINUNIT_VERDICT_AND_EXIT_(result, "Function tests run: %d.\n",         \
                                  tests_run_globel);                           \
    }

#else /* MINUNIT_PLUGIN_FORM */

/** The plugin_check form's count of the cases run so far. */
int tests_run;

/** Inside the suite: runs the case and counts it; a failure returns its
 * message from the suite at once.  No report is written. */
#define SUITE_RUN(test)                                                        \
    do {                                                                       \
        message = test();                                                      \
        tests_run++;                                                           \
        if (message) {                                                         \
            return message;                                                    \
        }                                                                      \
    } while (0)

/** Defines main: the banner lines "----" and "RUNNING: PROGRAM", the suite
 * name(), then the verdict as in the default form, the count line
 * "Tests  run: COUNT" (two blanks) and exit status 0 when every case
 * passed, else 1. */
#define SUITE_MAIN(name)                                                       \
    int main(int argc, char *argv[])                                           \
    {                                                                          \
        const char *result = NULL;                                             \
        printf("----\nRUNNING: %s\n", MINUNIT_PROGRAM_NAME_(argc, argv));      \
        result = name();                                                       \
        MINUNIT_VERDICT_AND_EXIT_(result, "Tests  run: %d\n", tests_run);      \
    }

#endif /* MINUNIT_PLUGIN_FORM */

#endif /* VESK_MINUNIT_H */
