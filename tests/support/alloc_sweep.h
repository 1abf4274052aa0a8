// SPDX-License-Identifier: MIT
// alloc_sweep.h - runs code under test with a chosen allocation refused,
// through the failure shim (fail_alloc.h), and sweeps that over every
// allocation the code makes.  For test binaries built with FAILALLOC.
#pragma once

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <string>

#include "capture.h"
#include "fail_alloc.h"

namespace vesk_test {

// What one run with allocation k refused showed.
struct RefusedRun {
    long k = 0;
    bool refused = false; // the run reached allocation k, and it failed
    long seen = 0;        // the allocations the run asked for
    long live_delta = 0;  // blocks taken and not given back
    int errno_after = -1; // errno right after the code ran
    std::string out, err; // what it wrote to standard output and error
};

// Runs op() once, both streams captured, with the k-th allocation from its
// start (and only that one) refused.
template <typename Op> RefusedRun run_refusing(long k, Op &&op)
{
    RefusedRun run;
    run.k = k;
    Capture capture;
    long live_before = fail_alloc_live();
    fail_alloc_arm(k, 0);
    op();
    run.errno_after = errno;
    run.refused = fail_alloc_refused() != 0;
    run.seen = fail_alloc_seen();
    fail_alloc_disarm();
    run.live_delta = fail_alloc_live() - live_before;
    capture.finish();
    run.out = capture.out();
    run.err = capture.err();
    return run;
}

// The allocations op() asks for, none refused.
template <typename Op> long allocations_of(Op &&op)
{
    return run_refusing(LONG_MAX, op).seen;
}

// Runs op(k) with allocation k refused for k = 1, 2, ... until a run reaches
// no k-th allocation, and hands every run to check, the complete one last.
// Returns the allocations of the complete run, or -1 when it stopped early
// because the test has failed (one broken k is enough to see).
template <typename Op, typename Check>
long sweep_allocations(Op &&op, Check &&check)
{
    for (long k = 1;; ++k) {
        RefusedRun run = run_refusing(k, [&] { op(k); });
        check(run);
        if (!run.refused)
            return run.seen;
        if (::testing::Test::HasFailure())
            return -1;
    }
}

} // namespace vesk_test
