// SPDX-License-Identifier: MIT
// The programs that allocate, run with allocation k refused for every k
// (and, separately, with every allocation from k on refused), until a run
// reaches no k-th allocation.  Every such run must end by itself with the
// program's failure status and its reports, with standard output a prefix
// of the normal run's; none may crash (in the sanitizer build none may leak
// or touch freed memory either).  A run past the last allocation must be
// the normal run.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "run_program.h"

using namespace vesk_test;

namespace {

struct Counted {
    ProgramResult result;
    long seen = -1, refused = -1;
};

// One run of the shim build of name with VESK_FAIL_ALLOC=setting; the shim
// writes how many allocations it counted and refused to the file that
// VESK_FAIL_ALLOC_REPORT names.
Counted run_failing(const std::string &name, const std::string &setting,
                    const RunOptions &options)
{
    TempDir dir;
    const std::string report = dir.path() + "/allocations";
    RunOptions failing = options;
    failing.argv0 = name;
    failing.env.push_back("VESK_FAIL_ALLOC=" + setting);
    failing.env.push_back("VESK_FAIL_ALLOC_REPORT=" + report);
    Counted c;
    c.result = run_program(build_path("tests/" + name + "_failalloc"), failing);
    std::ifstream in(report);
    in >> c.seen >> c.refused;
    return c;
}

// Output with darray_check's measured times blanked, for comparing runs.
std::string timeless(const std::string &out)
{
    return std::regex_replace(out, std::regex("[0-9.]+ ms have passed"),
                              "T ms have passed");
}

RunOptions with(std::vector<std::string> args, std::string input)
{
    RunOptions options;
    options.args = std::move(args);
    options.input = std::move(input);
    return options;
}

// Every line of err matches one of the patterns.
::testing::AssertionResult lines_match(const std::string &err,
                                       const std::vector<std::regex> &patterns)
{
    for (const std::string &line : split_lines(err)) {
        bool ok = false;
        for (const std::regex &p : patterns)
            ok = ok || std::regex_match(line, p);
        if (!ok)
            return ::testing::AssertionFailure() << "unexpected line: " << line;
    }
    return ::testing::AssertionSuccess();
}

struct Program {
    std::string name;
    RunOptions options;
    // Checks a run in which an allocation was refused.
    std::function<void(const ProgramResult &failed,
                       const ProgramResult &normal)>
        check;
};

const std::regex kOutOfMemory(
    R"(\[ERROR\] \([a-z_/]+\.(cpp|h):[0-9]+: errno: Cannot allocate memory\) .*)");

// Sweeps one program with one allocation refused ("k") or every allocation
// from k on ("k+"); returns the allocations of its normal run.
long sweep(const Program &p, const std::vector<const char *> &modes, long *runs)
{
    RunOptions normal_options = p.options;
    normal_options.argv0 = p.name;
    const ProgramResult normal =
        run_program(build_path(p.name), normal_options);
    EXPECT_TRUE(normal.exited) << p.name << ": the normal run crashed";
    long total = -1;
    for (const char *mode : modes) {
        for (long k = 1;; ++k) {
            const std::string setting = std::to_string(k) + mode;
            SCOPED_TRACE(p.name + " with VESK_FAIL_ALLOC=" + setting);
            Counted c = run_failing(p.name, setting, p.options);
            ++*runs;
            EXPECT_TRUE(c.result.exited)
                << "ended by signal " << c.result.signal << "\n"
                << c.result.err;
            EXPECT_GE(c.refused, 0) << "no allocation report";
            if (c.refused <= 0) {
                EXPECT_EQ(c.result.status, normal.status);
                EXPECT_EQ(timeless(c.result.out), timeless(normal.out));
                EXPECT_EQ(c.result.err, normal.err);
                total = c.seen;
                break;
            }
            p.check(c.result, normal);
            if (::testing::Test::HasFailure())
                return -1;
        }
    }
    return total;
}

const std::vector<Program> &programs()
{
    static const std::string scan_file = "programs/scan_form\\.cpp";
    static const std::vector<Program> table = {
        {"scan_form", with({}, "Alice\nA\nSmith\n42\n"),
         [](const ProgramResult &r, const ProgramResult &normal) {
             EXPECT_EQ(r.status, 255);
             EXPECT_TRUE(normal.out.starts_with(r.out)) << r.out;
             // The reader's report first, then the stack of its callers.
             std::vector<std::string> lines = split_lines(r.err);
             ASSERT_FALSE(lines.empty());
             EXPECT_TRUE(std::regex_match(lines[0], kOutOfMemory)) << lines[0];
             EXPECT_TRUE(lines_match(
                 r.err,
                 {std::regex(
                     R"(\[ERROR\] \()" + scan_file +
                     R"(:[0-9]+: errno: (None|Cannot allocate memory)\) .*)")}));
         }},
        {"fnsort", with({"4", "3", "1", "5", "6"}, ""),
         [](const ProgramResult &r, const ProgramResult &normal) {
             EXPECT_EQ(r.status, 1);
             EXPECT_EQ(r.err, "Memory error.: Cannot allocate memory\n");
             EXPECT_TRUE(normal.out.starts_with(r.out)) << r.out;
         }},
        {"darray_check", with({}, ""),
         [](const ProgramResult &r, const ProgramResult &) {
             // A refused allocation is reported where it happened; a case
             // that depends on it fails with its message, and the verdict
             // and count close the output either way.  (Plain string tests:
             // this check runs thousands of times, sanitizer build included.)
             EXPECT_TRUE(r.status == 0 || r.status == 1) << r.status;
             EXPECT_NE(r.err.find("errno: Cannot allocate memory) "),
                       std::string::npos)
                 << r.err;
             for (const std::string &line : split_lines(r.err)) {
                 const bool debug =
                     line.starts_with("DEBUG suites/darray_check.cpp:") ||
                     line.starts_with("----- ") || line.empty();
                 const bool error =
                     (line.starts_with("[ERROR] (suites/darray_check.cpp:") ||
                      line.starts_with("[ERROR] (src/vesk/")) &&
                     line.find(": errno: ") != std::string::npos;
                 EXPECT_TRUE(debug || error) << "unexpected line: " << line;
             }
             std::vector<std::string> lines = split_lines(r.out);
             ASSERT_GE(lines.size(), 2u) << r.out;
             const std::string &verdict = lines[lines.size() - 2];
             const std::string &count = lines.back();
             EXPECT_TRUE(count.starts_with("Function tests run: ")) << r.out;
             if (r.status == 1) {
                 EXPECT_TRUE(verdict.starts_with("FAILED: ")) << r.out;
             } else {
                 EXPECT_EQ(verdict, "ALL TESTS PASSED");
                 EXPECT_EQ(count, "Function tests run: 10.");
             }
         }},
    };
    return table;
}

void sweep_named(const std::string &name,
                 const std::vector<const char *> &modes)
{
    for (const Program &p : programs()) {
        if (p.name != name)
            continue;
        long runs = 0;
        long total = sweep(p, modes, &runs);
        EXPECT_GT(total, 0) << p.name;
        std::printf("program sweep: %s makes %ld allocations; %ld runs\n",
                    p.name.c_str(), total, runs);
    }
}

TEST(ProgramSweep, ScanForm)
{
    sweep_named("scan_form", {"", "+"});
}
TEST(ProgramSweep, Fnsort)
{
    sweep_named("fnsort", {"", "+"});
}
// darray_check makes thousands of allocations: one test per mode, so the
// two run side by side.
TEST(ProgramSweep, DarrayCheckEachAllocation)
{
    sweep_named("darray_check", {""});
}
TEST(ProgramSweep, DarrayCheckFromEachAllocationOn)
{
    sweep_named("darray_check", {"+"});
}

} // namespace
