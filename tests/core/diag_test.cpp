// SPDX-License-Identifier: MIT
// The report formats of diag.h, its errno rules and its jumps, checked on
// reports made here (so path and line are known exactly).
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "capture.h"
#include "core_texts.h"
#include "report_match.h"
#include "vesk/diag.h"

using vesk_test::capture_output;
using vesk_test::errno_text;

namespace {

// Every expected report holds this path, so it must match the file name the macros print for this
// source; moving the file breaks every full-text comparison.
const char *const kFile = "tests/core/diag_test.cpp";

std::string error_text(int line, const std::string &errno_str,
                       const std::string &message)
{
    return vesk_test::filled(
               diag_texts::kErrorReport,
               {kFile, std::to_string(line), errno_str, message}) +
           "\n";
}

std::string debug_text(int line, const std::string &message)
{
    return vesk_test::filled(diag_texts::kDebugReport,
                             {kFile, std::to_string(line), message}) +
           "\n";
}

// What a function with checks records: where it got to and the errno it saw.
struct Trace {
    bool passed_check = false;
    bool at_error = false;
    // Source line of the check, stored before the check runs so that it also holds when the check
    // jumps away.
    int line = 0;
};

// The check jumps to a label named error in the function that uses it, so the label has to exist
// here. Returns 0 when the check passes and -1 by way of the label.
int check_function(bool condition, Trace *trace)
{
    // __LINE__ + 1 names the line right below, so the check must stay there; even a comment or
    // blank line between the two makes the expected line wrong. The same holds wherever this
    // pattern is used.
    trace->line = __LINE__ + 1;
    DIAG_CHECK(condition, "Failed to expand array to new size: %d", 600);
    trace->passed_check = true;
    return 0;
error:
    trace->at_error = true;
    return -1;
}

int check_mem_function(void *pointer, Trace *trace)
{
    trace->line = __LINE__ + 1;
    DIAG_CHECK_MEM(pointer);
    trace->passed_check = true;
    return 0;
error:
    trace->at_error = true;
    return -1;
}

// A format-letter switch whose default branch valid input never takes.
int sentinel_function(char letter, Trace *trace)
{
    switch (letter) {
    case 'd':
        trace->passed_check = true;
        return 0;
    default:
        trace->line = __LINE__ + 1;
        DIAG_SENTINEL("Invalid format, you ended with %%.");
    }
// Reached only by the sentinel's jump, since case 'd' returns before it.
error:
    trace->at_error = true;
    return -1;
}

// The inner check reports the cause, the outer one follows with "None".
int inner_step(int *line)
{
    void *block = nullptr; // as from a failed allocation
    // Set by hand because no allocation runs here; the report is expected to carry the ENOMEM
    // text.
    errno = ENOMEM;
    *line = __LINE__ + 1;
    DIAG_CHECK_MEM(block);
    return 0;
error:
    return -1;
}

// By the time this check reports, the failed check in inner_step has already cleared errno, which
// is why the outer report shows "None" and not the ENOMEM text again.
int outer_step(int *inner_line, int *outer_line)
{
    *outer_line = __LINE__ + 1;
    DIAG_CHECK(inner_step(inner_line) == 0,
               "Failed to expand array to new size: %d", 600);
    return 0;
error:
    return -1;
}

// Used as a report argument that changes errno while the report is being made.
int set_errno_and_return(int value, int result)
{
    errno = value;
    return result;
}

} // namespace

// The error report for errno 0, a set errno and the ENOMEM text; errno and
// control flow untouched.
TEST(CoreDiag, ErrorReportFormatForEachErrno)
{
    for (int value : {0, ENOENT, EDOM, ENOMEM}) {
        SCOPED_TRACE(value);
        int line = 0;
        bool went_on = false;
        // Starts at a value no case expects, so the comparison below fails unless the lambda
        // really stored errno.
        int after = -1;
        auto [out, err] = capture_output([&] {
            errno = value;
            line = __LINE__ + 1;
            DIAG_ERROR("Failed to expand array to new size: %d", 600);
            // Copied at once, before a later call can change errno.
            after = errno;
            went_on = true;
        });
        EXPECT_EQ(err, error_text(line, errno_text(value),
                                  "Failed to expand array to new size: 600"));
        EXPECT_EQ(out, "");
        EXPECT_EQ(after, value);
        EXPECT_TRUE(went_on);
    }
    // Ties the helper's text for 0 to the table, since the expectation in the loop is built with
    // the helper itself.
    EXPECT_EQ(errno_text(0), diag_texts::kNoErrno);
}

// If the first report changed errno, the second would show another text than the one for EACCES.
TEST(CoreDiag, TwoErrorReportsInARowShowTheSameErrnoText)
{
    int first = 0, second = 0;
    auto [out, err] = capture_output([&] {
        errno = EACCES;
        first = __LINE__ + 1;
        DIAG_ERROR("first");
        second = __LINE__ + 1;
        DIAG_ERROR("second %s", "report");
    });
    EXPECT_EQ(err,
              error_text(first, std::strerror(EACCES), "first") +
                  error_text(second, std::strerror(EACCES), "second report"));
    // Read after capture_output has returned, so this also relies on the helper leaving errno as
    // the lambda left it.
    EXPECT_EQ(errno, EACCES);
}

// The errno text comes from what the preceding code left, not from what
// the report's own arguments do.
TEST(CoreDiag, ErrnoTextIsTakenBeforeTheArguments)
{
    // ENOENT is in place before the report and the argument sets EDOM during it. The report must
    // show the ENOENT text and still print the argument's result, 7.
    int line = 0;
    auto [out, err] = capture_output([&] {
        errno = ENOENT;
        line = __LINE__ + 1;
        DIAG_ERROR("value %d", set_errno_and_return(EDOM, 7));
    });
    EXPECT_EQ(err, error_text(line, std::strerror(ENOENT), "value 7"));
    // The argument left EDOM behind, so the report has to put ENOENT back.
    EXPECT_EQ(errno, ENOENT);
}

TEST(CoreDiag, DebugReportHasNoErrnoPartAndKeepsErrno)
{
    int line = 0;
    auto [out, err] = capture_output([&] {
        errno = ENOENT;
        line = __LINE__ + 1;
        DIAG_DEBUG("----- RUNNING: %s", "./build/darray_check");
    });
    EXPECT_EQ(err, debug_text(line, "----- RUNNING: ./build/darray_check"));
    EXPECT_EQ(out, "");
    EXPECT_EQ(errno, ENOENT);
}

// A report whose write fails (standard error on a full device, or closed)
// still leaves errno as the code before it left it; a failed check still
// clears it.
TEST(CoreDiag, ReportsKeepErrnoWhenTheirWriteFails)
{
    struct Target {
        const char *name;
        const char *path; // nullptr: descriptor 2 closed
    };
    for (const Target &target :
         {Target{"/dev/full", "/dev/full"}, Target{"closed", nullptr}}) {
        SCOPED_TRACE(target.name);
        // Text still buffered must go out before descriptor 2 changes, or it would end up in the
        // failing target.
        std::fflush(stderr);
        const int saved = dup(STDERR_FILENO);
        ASSERT_GE(saved, 0);
        if (target.path != nullptr) {
            const int fd = open(target.path, O_WRONLY);
            ASSERT_GE(fd, 0);
            // Descriptor 2 now refers to the target on its own, so the first descriptor can be
            // closed.
            dup2(fd, STDERR_FILENO);
            close(fd);
        } else {
            close(STDERR_FILENO);
        }

        // The values are only stored while standard error is diverted and compared once it is
        // back, so that no assertion runs between a report and the reading of its errno.
        int after_debug = -1, after_error = -1, after_check = -1;
        Trace trace;
        errno = ENOENT;
        DIAG_DEBUG("debug %d", 1);
        after_debug = errno;
        DIAG_ERROR("error %d", 2);
        after_error = errno;
        // errno is still ENOENT here if both reports kept it, so the 0 expected afterwards can
        // only come from the failed check.
        check_function(false, &trace);
        after_check = errno;

        dup2(saved, STDERR_FILENO);
        close(saved);
        // A failed write through stdio leaves the stream's error flag set, and that would outlast
        // this test.
        std::clearerr(stderr);
        EXPECT_EQ(after_debug, ENOENT);
        EXPECT_EQ(after_error, ENOENT);
        EXPECT_EQ(after_check, 0);
        EXPECT_TRUE(trace.at_error);
    }
}

// "%%" has to come out as a single percent sign, and a leading line feed in the message lands
// after the "DEBUG file:line: " prefix, not before it.
TEST(CoreDiag, PercentAndLeadingLineFeedInMessages)
{
    int error_line = 0, debug_line = 0;
    auto [out, err] = capture_output([&] {
        errno = 0;
        error_line = __LINE__ + 1;
        DIAG_ERROR("Invalid format, you ended with %%.");
        debug_line = __LINE__ + 1;
        DIAG_DEBUG("\n-----%s", " test_create");
    });
    EXPECT_EQ(err, error_text(error_line, diag_texts::kNoErrno,
                              "Invalid format, you ended with %.") +
                       debug_text(debug_line, "\n----- test_create"));
}

// A failed check reports, clears errno and jumps; a passing one does
// nothing at all.  The condition is evaluated once.
TEST(CoreDiag, CheckReportsClearsErrnoAndJumps)
{
    // The two failing cases cover the "None" text and a real errno text; the passing case starts
    // with errno set to show that it is left alone.
    struct Case {
        bool condition;
        int errno_before;
    };
    for (Case c : {Case{false, 0}, Case{false, EINVAL}, Case{true, EINVAL}}) {
        SCOPED_TRACE(testing::Message()
                     << c.condition << " " << c.errno_before);
        Trace trace;
        // Neither 0 nor -1, the two values check_function returns.
        int result = 1;
        int errno_after = -1;
        auto [out, err] = capture_output([&] {
            errno = c.errno_before;
            result = check_function(c.condition, &trace);
            errno_after = errno;
        });
        if (c.condition) {
            EXPECT_EQ(err, "");
            EXPECT_EQ(result, 0);
            EXPECT_TRUE(trace.passed_check);
            EXPECT_FALSE(trace.at_error);
            EXPECT_EQ(errno_after, c.errno_before);
        } else {
            EXPECT_EQ(err,
                      error_text(trace.line, errno_text(c.errno_before),
                                 "Failed to expand array to new size: 600"));
            EXPECT_EQ(result, -1);
            EXPECT_FALSE(trace.passed_check);
            EXPECT_TRUE(trace.at_error);
            EXPECT_EQ(errno_after, 0);
        }
        EXPECT_EQ(out, "");
    }

    int evaluations = 0;
    auto count = [&] {
        return ++evaluations > 5;
    };
    (void)capture_output([&] {
        Trace trace;
        check_function(count(), &trace);
    });
    EXPECT_EQ(evaluations, 1);
}

TEST(CoreDiag, CheckMemReportsOutOfMemoryWithTheEnomemText)
{
    Trace trace;
    int result = 1;
    int errno_after = -1;
    auto [out, err] = capture_output([&] {
        errno = ENOMEM;
        result = check_mem_function(nullptr, &trace);
        errno_after = errno;
    });
    EXPECT_EQ(err, error_text(trace.line, std::strerror(ENOMEM),
                              diag_texts::kOutOfMemory));
    EXPECT_EQ(result, -1);
    EXPECT_TRUE(trace.at_error);
    EXPECT_EQ(errno_after, 0);

    int object = 0;
    // A fresh record, because the first one already has at_error set.
    Trace ok;
    auto [out2, err2] =
        capture_output([&] { result = check_mem_function(&object, &ok); });
    EXPECT_EQ(err2, "");
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(ok.passed_check);
}

TEST(CoreDiag, SentinelAlwaysReportsClearsErrnoAndJumps)
{
    Trace trace;
    int result = 1;
    int errno_after = -1;
    auto [out, err] = capture_output([&] {
        errno = EINVAL;
        // 'x' has no case of its own and so takes the default branch with the sentinel.
        result = sentinel_function('x', &trace);
        errno_after = errno;
    });
    EXPECT_EQ(err, error_text(trace.line, std::strerror(EINVAL),
                              "Invalid format, you ended with %."));
    EXPECT_EQ(result, -1);
    EXPECT_TRUE(trace.at_error);
    EXPECT_EQ(errno_after, 0);

    Trace valid;
    auto [out2, err2] =
        capture_output([&] { result = sentinel_function('d', &valid); });
    EXPECT_EQ(err2, "");
    EXPECT_EQ(result, 0);
}

TEST(CoreDiag, ChainedChecksShowTheCauseThenNone)
{
    int inner = 0, outer = 0, result = 0;
    auto [out, err] =
        capture_output([&] { result = outer_step(&inner, &outer); });
    EXPECT_EQ(err, error_text(inner, std::strerror(ENOMEM),
                              diag_texts::kOutOfMemory) +
                       error_text(outer, diag_texts::kNoErrno,
                                  "Failed to expand array to new size: 600"));
    EXPECT_EQ(result, -1);
    EXPECT_EQ(errno, 0);
}

// Each report reaches standard error in one write: on a datagram socket
// every write is one message.
TEST(CoreDiag, EachReportIsOneWrite)
{
    // fds[0] takes the place of standard error and fds[1] is read afterwards; the socket keeps the
    // messages queued in between.
    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_DGRAM, 0, fds), 0);
    std::fflush(stderr);
    int saved = dup(STDERR_FILENO);
    ASSERT_GE(saved, 0);
    dup2(fds[0], STDERR_FILENO);

    int lines[3];
    Trace trace;
    // Set once for all three reports: the third shows the ENOENT text only if the first two kept
    // errno.
    errno = ENOENT;
    lines[0] = __LINE__ + 1;
    DIAG_ERROR("two %s\nlines %d%%", "words", 42);
    lines[1] = __LINE__ + 1;
    DIAG_DEBUG("\n-----%s", " test_new");
    check_function(false, &trace);
    lines[2] = trace.line;

    dup2(saved, STDERR_FILENO);
    close(saved);
    std::vector<std::string> messages;
    char buffer[4096];
    ssize_t n;
    // Each recv takes one datagram. MSG_DONTWAIT makes it return -1 once the queue is empty, which
    // ends the loop instead of blocking.
    while ((n = recv(fds[1], buffer, sizeof buffer, MSG_DONTWAIT)) > 0) {
        // The length is passed along because a received datagram has no terminating null.
        messages.emplace_back(buffer, static_cast<size_t>(n));
    }
    close(fds[0]);
    close(fds[1]);

    std::vector<std::string> expected = {
        error_text(lines[0], std::strerror(ENOENT), "two words\nlines 42%"),
        debug_text(lines[1], "\n----- test_new"),
        error_text(lines[2], std::strerror(ENOENT),
                   "Failed to expand array to new size: 600"),
    };
    // Comparing whole vectors checks the boundaries as well as the text: a report split at its
    // inner line feed would give an extra element.
    EXPECT_EQ(messages, expected);
}

// Arguments beyond what the message converts, as printf takes them: each is
// evaluated, none shows in the report, and errno and the jump are as
// without them.  (The compilers may warn about them, as for printf; which
// calls compile at all is diag_compile_test.sh's table.)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-extra-args"
int check_with_surplus(int *evaluated, int *line)
{
    *line = __LINE__ + 2;
    // cppcheck-suppress wrongPrintfScanfArgNum
    DIAG_CHECK(*evaluated < 0, "count %d", 1, ++*evaluated);
    return 0;
error:
    return -1;
}

TEST(CoreDiag, SurplusArgumentsAreEvaluatedAndIgnored)
{
    int evaluated = 0;
    // Hands its argument back unchanged, whatever the type, and counts the call, so the count
    // shows how many surplus arguments were evaluated.
    auto counted = [&](auto value) {
        ++evaluated;
        return value;
    };
    // Each report lambda returns __LINE__ - 1, so its return must stay on the line directly after
    // the report.
    struct Row {
        const char *name;
        std::function<int()> report; // makes the report, returns its line
        const char *message;         // the message as printed
        int evaluated;               // surplus arguments evaluated
        bool error;                  // an error report; else a debug one
    };
    const Row rows[] = {
        {"an error report with no conversion",
         [&] {
             // cppcheck-suppress wrongPrintfScanfArgNum
             DIAG_ERROR("surplus argument ignored", counted(5));
             return __LINE__ - 1;
         },
         "surplus argument ignored", 1, true},
        {"a debug report with no conversion",
         [&] {
             // cppcheck-suppress wrongPrintfScanfArgNum
             DIAG_DEBUG("... ignored", counted("extra"));
             return __LINE__ - 1;
         },
         "... ignored", 1, false},
        {"an error report with one conversion",
         [&] {
             // cppcheck-suppress wrongPrintfScanfArgNum
             DIAG_ERROR("count %d", 3, counted("EXTRA"), counted(4.5));
             return __LINE__ - 1;
         },
         "count 3", 2, true},
        {"a debug report with two conversions",
         [&] {
             // cppcheck-suppress wrongPrintfScanfArgNum
             DIAG_DEBUG("%s %d%%", "two", 2, counted(nullptr));
             return __LINE__ - 1;
         },
         "two 2%", 1, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // All rows count into this one variable, so it has to start again from 0 for each row.
        evaluated = 0;
        int line = 0;
        auto [out, err] = capture_output([&] {
            errno = EDOM;
            line = row.report();
        });
        EXPECT_EQ(err, row.error
                           ? error_text(line, std::strerror(EDOM), row.message)
                           : debug_text(line, row.message));
        EXPECT_EQ(out, "");
        EXPECT_EQ(errno, EDOM);
        EXPECT_EQ(evaluated, row.evaluated);
    }

    int line = 0, result = 0;
    // Must be 0 for the call below: the condition *evaluated < 0 is then false, the check fails,
    // and its surplus argument ++*evaluated brings the counter to 1.
    evaluated = 0;
    auto [out, err] = capture_output([&] {
        errno = ENOENT;
        result = check_with_surplus(&evaluated, &line);
    });
    EXPECT_EQ(err, error_text(line, std::strerror(ENOENT), "count 1"));
    EXPECT_EQ(result, -1);
    EXPECT_EQ(evaluated, 1);
    // The reports above kept EDOM, but a failed check clears errno, with surplus arguments as
    // without.
    EXPECT_EQ(errno, 0);
}
#pragma GCC diagnostic pop
