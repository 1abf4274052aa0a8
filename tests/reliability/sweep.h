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

#include "alloc_sweep.h"
#include "capture.h"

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
    Failure failure;
    auto run_workload = [&](long k) {
        failure = Failure{};
        failure.k = k;
        workload(failure);
    };
    auto check = [&](const vesk_test::RefusedRun &run) {
        SCOPED_TRACE(std::string(name) + ", allocation " +
                     std::to_string(run.k) + " refused");
        EXPECT_EQ(run.live_delta, 0) << "blocks not given back";
        if (!run.refused) {
            EXPECT_FALSE(failure.failed)
                << failure.expected.step
                << " failed with no allocation refused";
            EXPECT_EQ(run.err, "");
            Tally::get().workloads++;
            return;
        }
        Tally::get().refused++;
        EXPECT_TRUE(failure.failed) << "the refused allocation went unnoticed";
        if (!failure.failed)
            return;
        SCOPED_TRACE(failure.expected.step);
        EXPECT_EQ(run.out, failure.expected.out);
        EXPECT_TRUE(
            std::regex_match(run.err, std::regex(failure.expected.err_pattern)))
            << run.err;
        if (failure.expected.errno_cleared) {
            EXPECT_EQ(failure.errno_after, 0);
        }
    };
    return vesk_test::sweep_allocations(run_workload, check);
}

} // namespace reliability
