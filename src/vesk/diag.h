// SPDX-License-Identifier: MIT
/**
 * @file
 * @brief Error and debug reports on standard error, and check-and-bail.
 *
 * Every operation here is a macro so that the report names the file and line
 * of the place that used it, and so that the checks can jump to the `error`
 * label of the function they stand in.  The header holds no functions and no
 * state; it compiles as C and as C++.
 *
 * Report formats (each one a single fprintf to stderr):
 *
 * | report | format |
 * |--------|--------|
 * | error  | `"[ERROR] (<file>:<line>: errno: <strerror(errno) or None>) <message>\n"` |
 * | debug  | `"DEBUG <file>:<line>: <message>\n"` |
 *
 * The message is always a string literal written at the site; it is pasted
 * into the format, so its printf conversions take the further arguments.
 *
 * A function that uses DIAG_CHECK, DIAG_CHECK_MEM or DIAG_SENTINEL has one
 * label `error:` at the end of its body: the success path returns before it,
 * and the code after it releases what the function acquired and makes the
 * failure return.  In C++ no initialised declaration may stand between a
 * check and the label, so declare locals at the top of the function.
 */
#ifndef VESK_DIAG_H
#define VESK_DIAG_H

#include <errno.h>
#include <stdio.h>
#include <string.h>

/*
 * The macros take the message and its arguments as one variable list, so a
 * message without arguments leaves no empty "..." (which ISO C before C23
 * and C++ before C++20 do not allow).  DIAG_MESSAGE_ picks the message out
 * of that list to paste it into the format; the whole list, message first,
 * then follows the report's own arguments, and a "%.0s" before the message
 * takes the message itself as an argument and prints none of it.  So the
 * message's conversions take exactly the caller's arguments and, as with
 * printf, surplus ones are evaluated and ignored.  A call without a message
 * leaves a trailing comma in the fprintf call, which no compiler accepts.
 */
#define DIAG_MESSAGE_(M, ...) M
#define DIAG_FORMAT_(PREFIX, ...)                                              \
    PREFIX "%.0s" DIAG_MESSAGE_(__VA_ARGS__, ~) "\n"

/**
 * DIAG_ERROR(fmt, ...): one error report.  The errno text ("None" when errno
 * is 0) is worked out before anything is written, errno is left as it was
 * afterwards (the write itself may not disturb it), and the flow of control
 * goes on.  fmt is a string literal; its conversions take the further
 * arguments as printf's do, and arguments beyond them are evaluated and
 * ignored.  A call without fmt does not compile.
 */
#define DIAG_ERROR(...)                                                        \
    do {                                                                       \
        int diag_saved_errno_ = errno;                                         \
        const char *diag_errno_text_ =                                         \
            diag_saved_errno_ == 0 ? "None" : strerror(diag_saved_errno_);     \
        fprintf(stderr,                                                        \
                DIAG_FORMAT_("[ERROR] (%s:%d: errno: %s) ", __VA_ARGS__),      \
                __FILE__, __LINE__, diag_errno_text_, __VA_ARGS__);            \
        errno = diag_saved_errno_;                                             \
    } while (0)

/**
 * DIAG_DEBUG(fmt, ...): one debug report; errno is left as it was.  fmt and
 * its arguments as for DIAG_ERROR.
 */
#define DIAG_DEBUG(...)                                                        \
    do {                                                                       \
        int diag_saved_errno_ = errno;                                         \
        fprintf(stderr, DIAG_FORMAT_("DEBUG %s:%d: ", __VA_ARGS__), __FILE__,  \
                __LINE__, __VA_ARGS__);                                        \
        errno = diag_saved_errno_;                                             \
    } while (0)

/**
 * DIAG_CHECK(cond, fmt, ...): when cond is false, one error report, errno
 * set to 0, and a jump to the enclosing function's `error` label.  When cond
 * is true, nothing happens (the message's arguments are not evaluated).  A
 * call without fmt does not compile.
 */
#define DIAG_CHECK(A, ...)                                                     \
    do {                                                                       \
        if (!(A)) {                                                            \
            DIAG_ERROR(__VA_ARGS__);                                           \
            errno = 0;                                                         \
            goto error;                                                        \
        }                                                                      \
    } while (0)

/** DIAG_CHECK_MEM(p): a null pointer is reported as "Out of memory.". */
#define DIAG_CHECK_MEM(A) DIAG_CHECK((A), "Out of memory.")

/**
 * DIAG_SENTINEL(fmt, ...): always reports, clears errno and jumps to
 * `error`.  It marks a branch that valid input never takes.
 */
#define DIAG_SENTINEL(...)                                                     \
    do {                                                                       \
        DIAG_ERROR(__VA_ARGS__);                                               \
        errno = 0;                                                             \
        goto error;                                                            \
    } while (0)

#endif /* VESK_DIAG_H */
