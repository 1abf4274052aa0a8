// SPDX-License-Identifier: MIT
// The check harness: its macros in-process, darray_check as a program (whole
// output, reports, exit status, banner), the failure path and the plugin
// form through fixture suites, darray_check under allocation failure, and
// libvesk used from C.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "capture.h"
#include "core_texts.h"
#include "report_match.h"
#include "run_program.h"

#include "minunit.h" // the darray_check form, for the in-process cases

using vesk_test::debug_report;
using vesk_test::error_report;
using vesk_test::filled;
using vesk_test::ProgramResult;
using vesk_test::regex_escape;
using vesk_test::Report;
using vesk_test::run_program;
using vesk_test::RunOptions;

namespace {

// Macros expanded in this file report its path, so the reports expected from the in-process cases
// name it.
const char *const kHere = "tests/core/harness_test.cpp";

// Calls of case_pass, case_fail and case_after, in that order. They add up across tests in one
// process until RunCountsAndStopsAtTheFirstFailure clears them.
int calls[3];
// Source line of the assertion in case_fail, stored as it runs so that the expected report can
// demand the exact line.
int assert_line;
// Source lines of the first two SUITE_RUN calls in suite_stops, again for exact matching.
int run_lines[2];

const char *case_pass()
{
    calls[0]++;
    SUITE_ASSERT(calls[0] > 0, "never");
    return NULL;
}

const char *case_fail()
{
    calls[1]++;
    // The assertion must stay on the very next line. Anything put between the two, even a comment,
    // makes the stored number wrong.
    assert_line = __LINE__ + 1;
    SUITE_ASSERT(2 + 2 == 5, "Wrong value");
    return NULL;
}

const char *case_after()
{
    calls[2]++;
    return NULL;
}

// The second case fails, so its SUITE_RUN returns the message from this function and case_after is
// not reached.
const char *suite_stops()
{
    SUITE_START();
    // Like assert_line, this relies on the SUITE_RUN standing directly below; the same holds for
    // the second entry.
    run_lines[0] = __LINE__ + 1;
    SUITE_RUN(case_pass);
    run_lines[1] = __LINE__ + 1;
    SUITE_RUN(case_fail);
    // calls[2] staying at 0 is the proof that the run stopped before this line.
    SUITE_RUN(case_after);
    return NULL;
}

const char *suite_passes()
{
    SUITE_START();
    SUITE_RUN(case_pass);
    SUITE_RUN(case_after);
    return NULL;
}

// The cases in the order in which the program runs them. The expected reports take a prefix of
// this list, so the order matters: a run that ends in its second case shows test_create and
// test_new.
const std::vector<std::string> kCases = {"test_create",  "test_new",
                                         "test_set",     "test_get",
                                         "test_remove",  "test_expand_contract",
                                         "test_unshift", "test_push_pop",
                                         "test_resize",  "test_destroy"};

namespace mu = minunit_texts;
namespace dc = darray_check_texts;

// The default form's banner lines for a program started as name with argc
// arguments.
std::string banner(int argc, const std::string &name)
{
    return std::string(mu::kBanner) + "\n" +
           filled(mu::kRunningWithCount, {std::to_string(argc), name}) + "\n";
}

// The verdict (failure: the failing case's message, or null) and the count
// line of a form.
std::string verdict(const char *failure, int count,
                    const char *count_format = mu::kCount)
{
    // A null failure selects the passed line. The count includes the failing case, so a run that
    // stops in its third case is described with a count of 3.
    return (failure ? filled(mu::kFailed, {failure})
                    : std::string(mu::kPassed)) +
           "\n" + filled(count_format, {std::to_string(count)}) + "\n";
}

// A count line of the table as a pattern matching any count.
std::string any_count(const std::string &format)
{
    // The format must contain "%d": the text before it and the text from two characters further on
    // are escaped as literals, and the digits pattern goes between. "Ran %d cases" would match
    // "Ran 12 cases".
    const size_t at = format.find("%d");
    return regex_escape(format.substr(0, at)) + "[0-9]+" +
           regex_escape(format.substr(at + 2));
}

// Builds the output of a full passing run. Everything is escaped literal text except the two
// timings, which differ from run to run.
std::string darray_check_stdout_pattern(int argc, const std::string &name)
{
    // Digits, a point and exactly two decimals: 0.07 and 12.34 match, 12.3 does not.
    std::string time = "[0-9]+\\.[0-9]{2}";
    std::string pattern =
        regex_escape(banner(argc, name) + filled(dc::kMaxBefore, {"100"}) +
                     "\n" + filled(dc::kMaxAfter, {"301"}) + "\n") +
        time + " ms have passed since the beginning of the List_unshift\\.\n" +
        time + " ms have passed since the beginning of the DArray_unshift\\.\n";
    for (int i = 0; i < 9; i++)
        pattern += regex_escape(std::string(dc::kResizePassed) + "\n");
    // Ten cases, one for each entry of kCases, and no failure message.
    return pattern + regex_escape(verdict(nullptr, 10));
}

// The program report comes first, then one report for each case that was started, including one
// that goes on to fail. Callers append the error reports themselves. The index into kCases is
// unchecked, so cases must not exceed 10.
std::vector<Report> darray_check_debug_reports(const std::string &name,
                                               size_t cases)
{
    std::vector<Report> reports = {debug_report(
        "suites/darray_check.cpp", filled(mu::kProgramReport, {name}))};
    for (size_t i = 0; i < cases; i++) {
        reports.push_back(debug_report("suites/darray_check.cpp",
                                       filled(mu::kCaseReport, {kCases[i]})));
    }
    return reports;
}

// The line numbers of the reports in err, in order.
std::vector<int> report_lines(const std::string &err)
{
    std::vector<int> lines;
    // Accepts both kinds of report prefix. The second group holds the line number, so "DEBUG
    // a.cpp:40:" yields 40.
    std::regex where(R"((DEBUG |\[ERROR\] \()[^ :]+:([0-9]+):)");
    for (auto it = std::sregex_iterator(err.begin(), err.end(), where);
         it != std::sregex_iterator(); ++it) {
        lines.push_back(std::stoi((*it)[2]));
    }
    return lines;
}

// path selects the file to execute while argv0 is the name the program sees and prints. Keeping
// them apart lets the expected output stay the same wherever the build directory lies. The
// program's argc is one more than the size of args.
ProgramResult run_as(const std::string &path, const std::string &argv0,
                     std::vector<std::string> args = {},
                     std::vector<std::string> env = {})
{
    RunOptions options;
    options.argv0 = argv0;
    options.args = std::move(args);
    options.env = std::move(env);
    return run_program(path, options);
}

std::string test_binary(const std::string &name)
{
    return std::string(VESK_TEST_DIR) + "/" + name;
}

} // namespace

// Calls the case function directly, without a suite around it, to look at the assertion macro
// alone.
TEST(CoreHarness, AssertReportsAndReturnsItsMessageLeavingErrno)
{
    const char *message = nullptr;
    // Starts at a value that cannot pass for EDOM, so the check below proves that the lambda
    // stored it.
    int errno_after = -1;
    auto [out, err] = vesk_test::capture_output([&] {
        errno = EDOM;
        message = case_fail();
        // Read straight after the call, before ending the capture can change errno.
        errno_after = errno;
    });
    ASSERT_NE(message, nullptr);
    EXPECT_STREQ(message, "Wrong value");
    EXPECT_EQ(errno_after, EDOM);
    Report report = error_report(kHere, std::strerror(EDOM), "Wrong value");
    report.line = assert_line;
    EXPECT_REPORTS(err, {report});
    EXPECT_EQ(out, "");

    // A condition that holds yields null and writes nothing to standard error.
    auto [out2, err2] =
        vesk_test::capture_output([&] { message = case_pass(); });
    EXPECT_EQ(message, nullptr);
    EXPECT_EQ(err2, "");
}

TEST(CoreHarness, RunCountsAndStopsAtTheFirstFailure)
{
    // The other in-process test also calls case_pass and case_fail, so counts left by it would
    // spoil the exact numbers below.
    std::fill(std::begin(calls), std::end(calls), 0);
    // The harness counter is global and keeps growing within the process, so the test compares
    // differences and not totals.
    int counted = tests_run_globel;
    const char *result = nullptr;
    auto [out, err] = vesk_test::capture_output([&] {
        // With errno at zero the failure report shows "None" where the previous test shows the
        // text of EDOM.
        errno = 0;
        result = suite_stops();
    });
    ASSERT_NE(result, nullptr);
    EXPECT_STREQ(result, "Wrong value");
    // The failing case is counted too: case_pass and case_fail make 2, although one of them
    // failed.
    EXPECT_EQ(tests_run_globel - counted, 2);
    EXPECT_EQ(calls[0], 1);
    EXPECT_EQ(calls[1], 1);
    EXPECT_EQ(calls[2], 0);
    // The message of SUITE_RUN begins with a newline and names the function it is about to call.
    // The report precedes the call, which is why case_fail's comes before its failure.
    Report first = debug_report(kHere, "\n----- case_pass");
    first.line = run_lines[0];
    Report second = debug_report(kHere, "\n----- case_fail");
    second.line = run_lines[1];
    Report failure = error_report(kHere, "None", "Wrong value");
    failure.line = assert_line;
    EXPECT_REPORTS(err, {first, second, failure});
    EXPECT_EQ(out, "");

    counted = tests_run_globel;
    auto [out2, err2] =
        vesk_test::capture_output([&] { result = suite_passes(); });
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(tests_run_globel - counted, 2);
    EXPECT_REPORTS(err2, {debug_report(kHere, "\n----- case_pass"),
                          debug_report(kHere, "\n----- case_after")});
}

TEST(CoreDarrayCheck, WholeRun)
{
    const std::string name = "./build/darray_check";
    ProgramResult r = run_as(vesk_test::build_path("darray_check"), name);
    // The exit status means something only after a normal exit, so a death by signal ends the test
    // here and names the signal.
    ASSERT_TRUE(r.exited) << "signal " << r.signal;
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(std::regex_match(
        r.out, std::regex(darray_check_stdout_pattern(1, name))))
        << r.out;
    // Two banner lines, two for the maximum, two timings, nine resize lines and two for the
    // verdict and count make 17.
    EXPECT_EQ(vesk_test::split_lines(r.out).size(), 17u);
    EXPECT_REPORTS(r.err, darray_check_debug_reports(name, 10));

    // main's report stands below the suite, each case's at its own SUITE_RUN.
    std::vector<int> lines = report_lines(r.err);
    // One report from main and one for each of the ten cases.
    ASSERT_EQ(lines.size(), 11u);
    // Entry 0 belongs to main, so the first pair compared is entries 1 and 2, the first two cases.
    for (size_t i = 2; i < lines.size(); i++)
        EXPECT_LT(lines[i - 1], lines[i]) << i;
    EXPECT_GT(lines[0], lines.back());
}

// The name and two arguments give a count of 3; "two words" has to arrive as a single argument.
// The arguments change nothing else in the output.
TEST(CoreDarrayCheck, BannerCountsTheArguments)
{
    const std::string name = "darray_check";
    ProgramResult r = run_as(vesk_test::build_path("darray_check"), name,
                             {"one", "two words"});
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(std::regex_match(
        r.out, std::regex(darray_check_stdout_pattern(3, name))))
        << r.out;
    EXPECT_REPORTS(r.err, darray_check_debug_reports(name, 10));
}

// The first case fails: its report, the FAILED line, a count of 1, exit 1,
// and nothing of the second case.
TEST(CoreHarness, FirstCaseFailure)
{
    const std::string file = "tests/core/fixtures/failing_suite.cpp";
    ProgramResult r = run_as(test_binary("core_fixture_failing_suite"),
                             "failing_suite", {"extra"});
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.status, 1);
    // The name and "extra" give the banner its count of 2.
    EXPECT_EQ(r.out, banner(2, "failing_suite") +
                         verdict("first case failed on purpose", 1));
    // The error report carries the text of ENOENT, so the macro must pick up the errno in force
    // when the case fails.
    EXPECT_REPORTS(
        r.err,
        {debug_report(file, filled(mu::kProgramReport, {"failing_suite"})),
         debug_report(file, filled(mu::kCaseReport, {"test_first_fails"})),
         error_report(file, std::strerror(ENOENT),
                      "first case failed on purpose")});
}

// This form differs from the default one: its banner has no argument count, its count line has its
// own format, and it writes no debug reports. One fixture serves both outcomes, chosen through the
// environment.
TEST(CoreHarness, PluginFormBannerVerdictAndCountLine)
{
    const std::string file = "tests/core/fixtures/plugin_form_suite.cpp";
    const std::string path = test_binary("core_fixture_plugin_suite");
    ProgramResult failing = run_as(path, "./build/plugin_check", {"ignored"});
    ASSERT_TRUE(failing.exited);
    EXPECT_EQ(failing.status, 1);
    auto plugin_banner = [](const std::string &name) {
        return std::string(mu::kBanner) + "\n" + filled(mu::kRunning, {name}) +
               "\n";
    };
    EXPECT_EQ(failing.out,
              plugin_banner("./build/plugin_check") +
                  verdict("third case failed", 3, mu::kPluginCount));
    // Just the failure is expected here; a program or case report would break the match.
    EXPECT_REPORTS(failing.err,
                   {error_report(file, "None", "third case failed")});

    // With FIXTURE_PASS=1 the third case passes and the fourth runs, so its own line appears
    // between banner and verdict and the count rises to 4.
    ProgramResult passing =
        run_as(path, "plugin_check", {}, {"FIXTURE_PASS=1"});
    ASSERT_TRUE(passing.exited);
    EXPECT_EQ(passing.status, 0);
    EXPECT_EQ(passing.out, plugin_banner("plugin_check") + "test_four ran\n" +
                               verdict(nullptr, 4, mu::kPluginCount));
    EXPECT_EQ(passing.err, "");
}

// darray_check when memory runs out: the failing case is reported and ends
// the run with 1; failures the cases do not assert on are reported and the
// run goes on.  Never a crash.
TEST(CoreDarrayCheck, AllocationFailure)
{
    const std::string path = test_binary("darray_check_failalloc");
    const std::string name = "darray_check";

    // The first allocation belongs to the array itself. The library reports ENOMEM and that report
    // clears errno, so the case's own report, which follows, shows "None".
    ProgramResult record = run_as(path, name, {}, {"VESK_FAIL_ALLOC=1"});
    ASSERT_TRUE(record.exited);
    EXPECT_EQ(record.status, 1);
    EXPECT_EQ(record.out,
              banner(1, "darray_check") + verdict(dc::kCreateFailed, 1));
    std::vector<Report> reports = darray_check_debug_reports(name, 1);
    reports.push_back(error_report("src/vesk/darray.cpp", std::strerror(ENOMEM),
                                   darray_texts::kOutOfMemory));
    reports.push_back(
        error_report("suites/darray_check.cpp", "None", dc::kCreateFailed));
    EXPECT_REPORTS(record.err, reports);

    // The third allocation is val1: DArray_new fails without a report and
    // errno still holds ENOMEM when the case reports.
    ProgramResult element = run_as(path, name, {}, {"VESK_FAIL_ALLOC=3"});
    ASSERT_TRUE(element.exited);
    EXPECT_EQ(element.status, 1);
    EXPECT_EQ(element.out,
              banner(1, "darray_check") + verdict(dc::kNewElementFailed, 2));
    // Two case reports: test_create passed and test_new, the second entry of kCases, failed.
    reports = darray_check_debug_reports(name, 2);
    reports.push_back(error_report("suites/darray_check.cpp",
                                   std::strerror(ENOMEM),
                                   dc::kNewElementFailed));
    EXPECT_REPORTS(element.err, reports);

    // The eighth is the timing case's list: no list, nothing to time.
    ProgramResult list = run_as(path, name, {}, {"VESK_FAIL_ALLOC=8"});
    ASSERT_TRUE(list.exited);
    EXPECT_EQ(list.status, 1);
    // The two maximum lines were printed by earlier cases and stay in the output. The failing case
    // is test_unshift, the seventh entry, hence a count of 7.
    EXPECT_EQ(list.out, banner(1, "darray_check") +
                            filled(dc::kMaxBefore, {"100"}) + "\n" +
                            filled(dc::kMaxAfter, {"301"}) + "\n" +
                            verdict(dc::kListCreateFailed, 7));
    reports = darray_check_debug_reports(name, 7);
    reports.push_back(error_report("suites/darray_check.cpp",
                                   std::strerror(ENOMEM),
                                   dc::kListCreateFailed));
    EXPECT_REPORTS(list.err, reports);

    // A sample of the run's ~3700 allocations (a single failure each), and
    // runs where every allocation from the k-th on fails.
    std::vector<std::string> settings;
    // Takes 1 to 8 one by one, where the early cases allocate, then 205, 402 and so on up to 3554:
    // 26 single failures.
    for (long k = 1; k <= 3600; k += (k < 8 ? 1 : 197))
        settings.push_back(std::to_string(k));
    for (const char *sticky : {"1+", "3+", "5+", "6+", "1010+", "3000+"})
        settings.push_back(sticky);
    for (const std::string &setting : settings) {
        SCOPED_TRACE(setting);
        ProgramResult r =
            run_as(path, name, {}, {"VESK_FAIL_ALLOC=" + setting});
        ASSERT_TRUE(r.exited) << "signal " << r.signal;
        // Both results are allowed, depending on whether a case asserts on the allocation that
        // failed.
        EXPECT_TRUE(r.status == 0 || r.status == 1) << r.status;
        // Even a run that passes must have reported the refused allocation.
        EXPECT_NE(r.err.find("[ERROR] ("), std::string::npos);
        // A passing run ends in the exact verdict for ten cases. A failing one may stop in any
        // case, so its message and count are left open, but those two lines must still come last.
        EXPECT_TRUE(std::regex_search(
            r.out,
            std::regex(r.status == 0
                           ? regex_escape(verdict(nullptr, 10)) + "$"
                           : regex_escape(filled(mu::kFailed, {""})) +
                                 "[^\n]+\n" + any_count(mu::kCount) + "\n$")))
            << r.out;
    }
}

// Allocation 1308 is the growth when the unshifts fill the array (the
// element is stored, the array stays full); 1310 is the next unshift's
// growth on entry, so that element is not stored.  The case must free it:
// the shim's report at exit counts the blocks never freed (and in the
// sanitizer build LeakSanitizer turns a leak into exit status 23).
TEST(CoreDarrayCheck, ElementAFullArrayRefusedIsFreed)
{
    vesk_test::TempDir dir;
    const std::string report = dir.path() + "/allocations";
    ProgramResult r = run_as(
        test_binary("darray_check_failalloc"), "darray_check", {},
        {"VESK_FAIL_ALLOC=1308,1310", "VESK_FAIL_ALLOC_REPORT=" + report});
    ASSERT_TRUE(r.exited) << "signal " << r.signal;
    EXPECT_EQ(r.status, 0);
    // If the report file cannot be opened the values stay at -1, so the two checks below fail
    // instead of passing by accident.
    long seen = -1, refused = -1, live = -1;
    std::ifstream(report) >> seen >> refused >> live;
    // Shows that both chosen allocations were really reached. If the program's allocation pattern
    // changes, the numbers 1308 and 1310 must be worked out again.
    EXPECT_EQ(refused, 2);
    EXPECT_EQ(live, 0) << "blocks not freed at exit";
    EXPECT_TRUE(r.out.ends_with(verdict(nullptr, 10))) << r.out;
    // Both refusals give the same text, the array trying to grow to 601, so they can be told apart
    // just by position.
    const std::string growth_failed =
        "errno: " + std::string(diag_texts::kNoErrno) + ") " +
        filled(darray_texts::kExpandFailed, {"601"}) + "\n";
    const size_t first = r.err.find(growth_failed);
    ASSERT_NE(first, std::string::npos) << r.err;
    // Searching from one past the first match finds the second report, not the same one again.
    EXPECT_NE(r.err.find(growth_failed, first + 1), std::string::npos) << r.err;
}

// Runs a program written in C against the library, which shows that the headers and the
// diagnostics macros work from that language too.
TEST(CoreCApi, LibraryAndDiagnosticsFromC)
{
    ProgramResult r = run_program(test_binary("core_c_api"));
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "darray: popped 4, first 1, max 302, end 3\n"
                     "value [0] is zero\nvalue [1] is one\nvalue [2] is two\n"
                     "list: count 2, shifted zero\n");
    // The first report names the header, not a source file of the library, because the bounds
    // check is expanded there.
    EXPECT_REPORTS(r.err,
                   {error_report("src/vesk/darray.h", "None",
                                 "darray attempt to get past max"),
                    debug_report("tests/core/fixtures/c_api.c", "from C: 11")});
}
