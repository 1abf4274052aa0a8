// SPDX-License-Identifier: MIT
/*
 * fail_alloc.h - makes a chosen allocation fail, for tests of the failure
 * paths.
 *
 * A binary linked with -Wl,--wrap=malloc,--wrap=calloc,--wrap=realloc and
 * fail_alloc.cpp routes every malloc, calloc and realloc made by its own
 * objects (the test, libvesk's archive members, a program's source unit)
 * through a counter.  Allocations made inside shared libraries, libc's stdio
 * buffers among them, are not counted.  When armed with k, the k-th counted
 * allocation from then on returns null with errno set to ENOMEM; with
 * sticky, so does every later one.
 *
 * Programs built with the shim are armed from the environment at start:
 * VESK_FAIL_ALLOC=k fails the k-th allocation, VESK_FAIL_ALLOC=k+ the k-th
 * and every later one, VESK_FAIL_ALLOC=k1,k2,... each listed one (up to
 * nine) once.  With VESK_FAIL_ALLOC_REPORT=file, the process writes the
 * allocations it counted and refused and the blocks it has not freed
 * ("<seen> <refused> <live>") to file at exit.
 */
#ifndef VESK_TEST_FAIL_ALLOC_H
#define VESK_TEST_FAIL_ALLOC_H

#ifdef __cplusplus
extern "C" {
#endif

/* Arms the counter: the k-th allocation from now fails (k >= 1); k 0
 * disarms.  Resets the count of allocations seen. */
void fail_alloc_arm(long k, int sticky);

/* Disarms; allocations succeed again. */
void fail_alloc_disarm(void);

/* Allocations seen since the last arm or disarm. */
long fail_alloc_seen(void);

/* Allocations refused since the last arm. */
long fail_alloc_refused(void);

/* Blocks obtained through the counted allocators and not yet freed, armed
 * or not.  Frees are counted only in a binary that is also linked with
 * -Wl,--wrap=free; compare two readings around an operation to see that it
 * gave back what it took.  Only blocks from the counted allocators may be
 * freed in between (not, say, strdup's). */
long fail_alloc_live(void);

#ifdef __cplusplus
}

namespace vesk_test {

// Runs op with allocation number k failing, for k = 1, 2, ... until a run
// reaches no k-th allocation; calls check(k, refused) after each run.
// Returns the number of allocations the complete run made.
template <typename Op, typename Check>
long sweep_allocations(Op op, Check check)
{
    for (long k = 1;; ++k) {
        fail_alloc_arm(k, 0);
        op();
        long refused = fail_alloc_refused();
        long seen = fail_alloc_seen();
        fail_alloc_disarm();
        check(k, refused != 0);
        if (refused == 0)
            return seen;
    }
}

} // namespace vesk_test
#endif

#endif /* VESK_TEST_FAIL_ALLOC_H */
