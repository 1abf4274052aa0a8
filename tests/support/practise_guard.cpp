// SPDX-License-Identifier: MIT
// practise_guard.cpp - linked into the test binaries of a practice build
// (cmake/VeskPractice.cmake).  Before any other code of the process runs,
// the test process becomes non-dumpable, so a program it starts (the
// learner's) can neither trace it nor open its /proc files, and every
// descriptor it inherited beyond the standard streams is closed on exec,
// so the pipe its result goes to (scripts/practise opens it) never reaches
// such a program.
#ifndef _GNU_SOURCE
#define _GNU_SOURCE
#endif
#include <sys/prctl.h>
#include <unistd.h>

#ifndef CLOSE_RANGE_CLOEXEC
#define CLOSE_RANGE_CLOEXEC (1U << 2)
#endif

__attribute__((constructor(101))) static void practise_guard(void)
{
    prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
    close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
}
