// SPDX-License-Identifier: MIT
// scan_form run as a program: the whole output for typical answers, the
// stacks of reports when a step fails, and allocation failures inside the
// reader.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "console_support.h"
#include "console_texts.h"
#include "run_program.h"

using console_test::is_report_stack;
using console_test::plain;
using vesk_test::filled;
using namespace read_scan_texts;
using console_test::Report;
using vesk_test::build_path;
using vesk_test::run_program;
using vesk_test::RunOptions;

namespace {

// The report of an empty number line: the line it refused, empty.
const std::string kEmptyNumberLine = filled(kInputNumber, {""});

const char *const SOURCE = "programs/scan_form.cpp";
// The prompts run together on one line because the answers come from the fed input and are not
// echoed into the captured output.
const std::string PROMPTS = "What's your first name? What's your initial? "
                            "What's your last name? How old are you? ";

// Standard output of a run that got through all four questions.
std::string results(const std::string &first, char initial,
                    const std::string &last, long age)
{
    const std::string quoted = std::string("'") + initial + "'";
    // kHelloInt comes right after the last prompt because the number reader writes it to standard
    // output. The first block puts no newline after a name, so Alice and A give "First Name:
    // AliceInitial: 'A'", while the second block gives each value its own line.
    return PROMPTS + kHelloInt + "----- RESULTS -----\n" +
           "First Name: " + first + "Initial: " + quoted + "\n" +
           "Last Name: " + last + "Age: " + std::to_string(age) + "\n" +
           "----- RESULTS -----\n\n" + "First Name: \n" + first + "\n" +
           "Initial: \n" + quoted + "\n" + "Last Name: \n" + last + "\n" +
           "Age: \n" + std::to_string(age) + "\n";
}

TEST(ScanForm, WholeOutputForTypicalAnswers)
{
    // The expected text below is spelled out instead of taken from results(), so it checks the
    // layout that the other tests then get from that helper.
    auto r = run_program(build_path("scan_form"), {}, "Alice\nA\nSmith\n42\n");
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(
        r.out,
        "What's your first name? What's your initial? What's your last name? "
        "How old are you? hello_int----- RESULTS -----\n"
        "First Name: AliceInitial: 'A'\n"
        "Last Name: SmithAge: 42\n"
        "----- RESULTS -----\n"
        "\n"
        "First Name: \n"
        "Alice\n"
        "Initial: \n"
        "'A'\n"
        "Last Name: \n"
        "Smith\n"
        "Age: \n"
        "42\n");
}

// Odd answers are not errors here: each run ends with status 0 and an empty standard error, and
// the effect shows in the results alone.
TEST(ScanForm, AnswersAUserMightType)
{
    struct Case {
        const char *name;
        std::string input;
        std::string first;
        char initial;
        std::string last;
        long age;
    };
    const std::string name100(100, 'n');
    // Two different letters make the cut visible: the first 100 characters are all p, so a single
    // q in the output would mean that the limit moved.
    const std::string name150 = std::string(100, 'p') + std::string(50, 'q');
    // In "initial AB" the A is the initial, the B is consumed by the format's newline and the real
    // newline then ends the last name at once, so Smith is read as the age and gives 0. Enter
    // alone is itself the initial, and the S of Smith is consumed next. The name with a NUL byte
    // needs its length of 18, since a plain literal would be cut at the NUL.
    const std::vector<Case> cases = {
        {"initial AB", "Alice\nAB\nSmith\n42\n", "Alice", 'A', "", 0},
        {"initial AB, age on the next line", "Alice\nAB\n42\n", "Alice", 'A',
         "", 42},
        {"Enter alone as initial", "Alice\n\nSmith\n42\n", "Alice", '\n',
         "mith", 42},
        {"age abc", "Alice\nA\nSmith\nabc\n", "Alice", 'A', "Smith", 0},
        {"age 12abc", "Alice\nA\nSmith\n12abc\n", "Alice", 'A', "Smith", 12},
        {"negative age", "Alice\nA\nSmith\n-7\n", "Alice", 'A', "Smith", -7},
        {"age beyond int", "Alice\nA\nSmith\n99999999999999999999\n", "Alice",
         'A', "Smith", 2147483647},
        {"age below int", "Alice\nA\nSmith\n-2147483649\n", "Alice", 'A',
         "Smith", -2147483648L},
        {"empty names", "\nA\n\n42\n", "", 'A', "", 42},
        {"100-character name", name100 + "\nA\nSmith\n42\n", name100, 'A',
         "Smith", 42},
        {"150-character name", name150 + "\nA\nSmith\n42\n",
         std::string(100, 'p'), 'A', "Smith", 42},
        {"NUL byte in a name", std::string("Al\0ice\nA\nSmith\n42\n", 18), "Al",
         'A', "Smith", 42},
        {"lines after the age stay unread", "Alice\nA\nSmith\n42\nmore\n",
         "Alice", 'A', "Smith", 42},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto r = run_program(build_path("scan_form"), {}, c.input);
        ASSERT_TRUE(r.exited);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out, results(c.first, c.initial, c.last, c.age));
    }
}

TEST(ScanForm, FailedStepsStackTheirReports)
{
    struct Case {
        const char *name;
        std::string input;
        std::string out;
        // Innermost first: the read that failed, then each caller that passed the failure on.
        std::vector<std::string> reports;
    };
    const std::string upto_initial =
        "What's your first name? What's your initial? ";
    const std::string upto_last = upto_initial + "What's your last name? ";
    // The initial has no string reader under it, so its stack is one report shorter than that of a
    // name. An empty age line is refused for its content, so one report about the number replaces
    // kInputError and kNumberFailed. The last case loses its digits 42, because a line counts only
    // once its newline has arrived.
    const std::vector<Case> cases = {
        {"end of input at the first prompt",
         "",
         "What's your first name? ",
         {kInputError, kStringFailed, kFirstNameFailed}},
        {"first name without newline",
         "Alice",
         "What's your first name? ",
         {kInputError, kStringFailed, kFirstNameFailed}},
        {"end of input at the initial prompt",
         "Alice\n",
         upto_initial,
         {kInputError, kInitialFailed}},
        {"initial without newline",
         "Alice\nA",
         upto_initial,
         {kInputError, kInitialFailed}},
        {"end of input at the last-name prompt",
         "Alice\nA\n",
         upto_last,
         {kInputError, kStringFailed, kLastNameFailed}},
        {"end of input at the age prompt",
         "Alice\nA\nSmith\n",
         PROMPTS + kHelloInt,
         {kInputError, kNumberFailed, kLongFailed, kAgeFailed}},
        {"empty age line",
         "Alice\nA\nSmith\n\n",
         PROMPTS + kHelloInt,
         {kEmptyNumberLine, kLongFailed, kAgeFailed}},
        {"age line without newline",
         "Alice\nA\nSmith\n42",
         PROMPTS + kHelloInt,
         {kInputError, kNumberFailed, kLongFailed, kAgeFailed}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto r = run_program(build_path("scan_form"), {}, c.input);
        ASSERT_TRUE(r.exited);
        // 255 is how an exit value of -1 looks to the parent, which gets only its low eight bits.
        EXPECT_EQ(r.status, 255);
        EXPECT_EQ(r.out, c.out);
        EXPECT_TRUE(is_report_stack(r.err, SOURCE, plain(c.reports))) << r.err;
    }
}

TEST(ScanForm, ReadErrorCarriesTheSystemErrorText)
{
    RunOptions options;
    // With descriptor 0 closed the first read fails with EBADF. That is a read error and not an
    // end of input, yet status and stack depth are the same for both.
    options.close_stdin = true;
    auto r = run_program(build_path("scan_form"), options);
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.status, 255);
    EXPECT_TRUE(is_report_stack(r.err, SOURCE,
                                {{kInputError, std::strerror(EBADF)},
                                 {kStringFailed},
                                 {kFirstNameFailed}}))
        << r.err;
}

// Prompts written to a closed standard output leave EBADF behind; the
// reports of the input still say "None".
TEST(ScanForm, EndOfInputReportsNoSystemError)
{
    // The path is passed as $0, so it needs no quoting within the script, and exec puts the
    // program in the shell's place, which makes the status its own. /dev/null ends the input at
    // once and >&- closes standard output.
    auto r = run_program("/bin/sh", {"-c", "exec \"$0\" </dev/null >&-",
                                     build_path("scan_form")});
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.status, 255);
    EXPECT_TRUE(is_report_stack(
        r.err, SOURCE, plain({kInputError, kStringFailed, kFirstNameFailed})))
        << r.err;
    // The doubled backslashes reach the shell as \n for its printf to expand. The empty fourth
    // line lets the form pass all its prompts before it fails, and a pipeline's status is that of
    // its last command, here the program.
    r = run_program("/bin/sh",
                    {"-c", "printf 'Alice\\nA\\nSmith\\n\\n' | exec \"$0\" >&-",
                     build_path("scan_form")});
    EXPECT_EQ(r.status, 255);
    EXPECT_TRUE(is_report_stack(
        r.err, SOURCE, plain({kEmptyNumberLine, kLongFailed, kAgeFailed})))
        << r.err;
}

// scan_form makes three allocations, one per line it reads: the first name,
// the last name and the age line.  Each one failing is reported first.
TEST(ScanForm, AllocationFailureInsideTheReader)
{
    const std::string oom = std::strerror(ENOMEM);
    struct Case {
        const char *setting;
        std::string out;
        std::vector<Report> reports;
    };
    // The initial is a single character and takes no allocation, so refusing the second one fails
    // the last name. "1" and "1+" share one result because the program stops at the first failure.
    const std::vector<Case> cases = {
        {"1",
         "What's your first name? ",
         {{kOutOfMemory, oom}, {kStringFailed}, {kFirstNameFailed}}},
        {"1+",
         "What's your first name? ",
         {{kOutOfMemory, oom}, {kStringFailed}, {kFirstNameFailed}}},
        {"2",
         "What's your first name? What's your initial? What's your last name? ",
         {{kOutOfMemory, oom}, {kStringFailed}, {kLastNameFailed}}},
        {"3",
         PROMPTS + kHelloInt,
         {{kOutOfMemory, oom}, {kNumberFailed}, {kLongFailed}, {kAgeFailed}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.setting);
        RunOptions options;
        options.input = "Alice\nA\nSmith\n42\n";
        options.env = {std::string("VESK_FAIL_ALLOC=") + c.setting};
        auto r = run_program(build_path("tests/scan_form_failalloc"), options);
        ASSERT_TRUE(r.exited);
        EXPECT_EQ(r.status, 255);
        EXPECT_EQ(r.out, c.out);
        EXPECT_TRUE(is_report_stack(r.err, SOURCE, c.reports)) << r.err;
    }

    // With no fourth allocation to fail, the run is the normal one.
    RunOptions options;
    options.input = "Alice\nA\nSmith\n42\n";
    // A fourth allocation in the form would be the one refused here, so this run also holds the
    // count at three.
    options.env = {"VESK_FAIL_ALLOC=4"};
    auto r = run_program(build_path("tests/scan_form_failalloc"), options);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, results("Alice", 'A', "Smith", 42));
    EXPECT_EQ(r.err, "");
}

} // namespace
