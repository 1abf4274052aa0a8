// SPDX-License-Identifier: MIT
// sweep.h - the allocation-failure sweep of the reliability tests, built on
// the failure shim (fail_alloc.h).
//
// A workload is a deterministic sequence of library calls.  sweep_workload
// runs it once for every k = 1, 2, ... with allocation k (and only k)
// refused, until a run reaches no k-th allocation.  Each run is given a
// Failure record: the workload notes there which step met the refused
// allocation, checks that step's result and the container against its own
// model (the copy of the contents it keeps as it goes), stops, and cleans up.
// The sweep then checks what every run must show: exactly one step failed,
// standard output and error hold exactly the reports that step names, errno
// is 0 after the failed check, and every block the run took was given back.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "capture.h"
#include "fail_alloc.h"

namespace reliability {

// What the step that met the refused allocation must have written.
struct Expected {
    std::string step;        // for the failure message
    std::string out;         // exact standard output
    std::string err_pattern; // regular expression for standard error
    bool errno_cleared = true;
};

struct Failure {
    long k = 0; // the allocation refused in this run
    bool failed = false;
    Expected expected;
    int errno_after = 0;
    // Marks the step as the failing one; the workload then stops.
    void at(Expected e)
    {
        errno_after = errno;
        failed = true;
        expected = std::move(e);
    }
};

// The "Out of memory." report of a failed check in file.
inline std::string out_of_memory(const std::string &file)
{
    return vesk_test::error_report_pattern(file, "Cannot allocate memory",
                                           "Out of memory.");
}

// A tally of every sweep in the binary, printed at its end for the record
// (docs/reliability.md quotes it).
struct Tally {
    long workloads = 0, refused = 0;
    ~Tally()
    {
        if (workloads > 0)
            std::printf("allocation sweep: %ld workloads, %ld runs each with "
                        "one allocation refused\n",
                        workloads, refused);
    }
    static Tally &get()
    {
        static Tally t;
        return t;
    }
};

// Runs workload(Failure &) for every k; returns the allocations of the
// complete run.
template <typename Workload>
long sweep_workload(const char *name, Workload workload)
{
    long k = 1;
    for (;; ++k) {
        Failure failure;
        failure.k = k;
        long live_before = fail_alloc_live();
        vesk_test::Capture capture;
        fail_alloc_arm(k, 0);
        workload(failure);
        long refused = fail_alloc_refused();
        long seen = fail_alloc_seen();
        fail_alloc_disarm();
        capture.finish();
        long leaked = fail_alloc_live() - live_before;

        SCOPED_TRACE(std::string(name) + ", allocation " + std::to_string(k) +
                     " refused");
        EXPECT_EQ(leaked, 0) << "blocks not given back";
        if (refused == 0) {
            EXPECT_FALSE(failure.failed)
                << failure.expected.step
                << " failed with no allocation refused";
            EXPECT_EQ(capture.err(), "");
            Tally::get().workloads++;
            return seen;
        }
        Tally::get().refused++;
        EXPECT_TRUE(failure.failed) << "the refused allocation went unnoticed";
        if (!failure.failed)
            continue;
        SCOPED_TRACE(failure.expected.step);
        EXPECT_EQ(capture.out(), failure.expected.out);
        EXPECT_TRUE(std::regex_match(capture.err(),
                                     std::regex(failure.expected.err_pattern)))
            << capture.err();
        if (failure.expected.errno_cleared) {
            EXPECT_EQ(failure.errno_after, 0);
        }
        if (::testing::Test::HasFailure())
            return -1; // one broken k is enough to see
    }
}

} // namespace reliability
