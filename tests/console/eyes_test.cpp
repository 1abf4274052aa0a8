// SPDX-License-Identifier: MIT
// The three eye-colour questionnaires run as programs: the same dialogue,
// read three ways (fscanf, fgets with atoi/atof, scanf).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "console_support.h"
#include "console_texts.h"
#include "run_program.h"

using console_test::is_report_stack;
using console_test::plain;
using vesk_test::build_path;
using vesk_test::filled;
using vesk_test::run_program;
using namespace eyes_texts;

namespace {

// The values serve as array indices: the per-variant arrays in the tables below (message,
// expected) list their entries in this order, 0 to 2. Reordering the enumerators would still
// compile but would hold each program to another's expectations.
enum Variant {
    FSCANF,
    FGETS,
    SCANF
};
// Every test loops over this array, so a variant missing here is never run.
const Variant ALL[] = {FSCANF, FGETS, SCANF};

// Anything other than FSCANF and FGETS ends up as "eyes_scanf", so a further enumerator needs its
// own branch here or it would run the wrong program.
std::string program(Variant v)
{
    return v == FSCANF  ? "eyes_fscanf"
           : v == FGETS ? "eyes_fgets"
                        : "eyes_scanf";
}

// The path the error reports must name, for example "programs/eyes_fgets.cpp"; it is compared as
// text and never opened.
std::string source(Variant v)
{
    return "programs/" + program(v) + ".cpp";
}

// Each UPTO_ string is the whole standard output of a run that stops at that prompt, and each
// builds on the one before. They are initialized in order of definition, so a string must stay
// below those it uses. No line feed separates the prompts, because the answers come from the input
// and are not echoed in the output.
const std::string NAME_PROMPTS =
    std::string(kFirstNamePrompt) + kLastNamePrompt;
const std::string UPTO_AGE = NAME_PROMPTS + kAgePrompt;
// The menu lines end in line feeds but the closing prompt does not, so the income question follows
// on the same line: "> How much do you make an hour? ".
const std::string UPTO_MENU =
    UPTO_AGE + kMenuHeading + "\n" + filled(kMenuItem, {"1", "Blue"}) + "\n" +
    filled(kMenuItem, {"2", "Green"}) + "\n" +
    filled(kMenuItem, {"3", "Brown"}) + "\n" +
    filled(kMenuItem, {"4", "Black"}) + "\n" +
    filled(kMenuItem, {"5", "Other"}) + "\n" + kMenuPrompt;
const std::string UPTO_INCOME = UPTO_MENU + kIncomePrompt;

// The output of a complete run, the names as the program stored them.
std::string results(const std::string &first, const std::string &last,
                    const std::string &age, const std::string &eyes,
                    const std::string &income)
{
    // The name lines get no line feed here, because a stored name brings its own or has none. With
    // "Alice" and "Smith" the text runs together as "First Name: AliceLast Name: SmithAge: 42";
    // with "Alice\n" and "Smith\n" it takes three lines.
    return UPTO_INCOME + kResults + "\n" + filled(kFirstNameLine, {first}) +
           filled(kLastNameLine, {last}) + filled(kAgeLine, {age}) + "\n" +
           filled(kEyesLine, {eyes}) + "\n" + filled(kIncomeLine, {income}) +
           "\n";
}

TEST(Eyes, TypicalAnswers)
{
    const std::string input = "Alice\nSmith\n42\n3\n12.5\n";
    const std::string lines = UPTO_INCOME + kResults + "\n";
    // The part of the record after the age is the same for all variants; only the stored names
    // differ. The income goes through %f, hence six decimals for 12.5.
    const std::string tail = filled(kEyesLine, {"Brown"}) + "\n" +
                             filled(kIncomeLine, {"12.500000"}) + "\n";
    for (Variant v : ALL) {
        SCOPED_TRACE(program(v));
        auto r = run_program(build_path(program(v)), {}, input);
        // The status means something only after a normal exit. A failed ASSERT leaves the whole
        // test, so the remaining variants are then not run.
        ASSERT_TRUE(r.exited);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        // eyes_fscanf stores the names without their line feed, while the other two keep it as
        // part of the name.
        if (v == FSCANF) {
            EXPECT_EQ(r.out, lines + filled(kFirstNameLine, {"Alice"}) +
                                 filled(kLastNameLine, {"Smith"}) +
                                 filled(kAgeLine, {"42"}) + "\n" + tail);
        } else {
            EXPECT_EQ(r.out, lines + filled(kFirstNameLine, {"Alice\n"}) +
                                 filled(kLastNameLine, {"Smith\n"}) +
                                 filled(kAgeLine, {"42"}) + "\n" + tail);
        }
    }
}

TEST(Eyes, MenuAcceptsOneToFiveOnly)
{
    struct Case {
        const char *number;
        const char *eyes; // nullptr: refused
    };
    // Choice 3 is exercised by TypicalAnswers. The large values are picked so that wrapping to 32
    // bits would yield a valid choice: 4294967299 is 2^32 + 3 and would become 3 (Brown),
    // -4294967295 is -2^32 + 1 and would become 1 (Blue). The last one exceeds 64 bits as well.
    const std::vector<Case> cases = {
        {"1", "Blue"},
        {"2", "Green"},
        {"4", "Black"},
        {"5", "Other"},
        {"0", nullptr},
        {"6", nullptr},
        {"-1", nullptr},
        // Beyond the int range: saturated, never wrapped into the menu.
        {"4294967299", nullptr},
        {"-4294967295", nullptr},
        {"99999999999999999999", nullptr},
    };
    for (Variant v : ALL) {
        for (const Case &c : cases) {
            SCOPED_TRACE(program(v) + " menu " + c.number);
            auto r = run_program(build_path(program(v)), {},
                                 std::string("Alice\nSmith\n42\n") + c.number +
                                     "\n12.5\n");
            ASSERT_TRUE(r.exited);
            if (c.eyes != nullptr) {
                EXPECT_EQ(r.status, 0);
                EXPECT_EQ(r.err, "");
                // The line feeds on both sides make this match a whole line. That works for every
                // variant, since the age line before it ends in a line feed however the names were
                // stored.
                EXPECT_NE(r.out.find("\n" + filled(kEyesLine, {c.eyes}) + "\n"),
                          std::string::npos)
                    << r.out;
            } else {
                // A parent sees only the low eight bits of an exit status, so a status of -1
                // arrives as 255.
                EXPECT_EQ(r.status, 255);
                // The output must stop at the menu prompt: a refused choice ends the run before
                // the income question, although an income is waiting in the input.
                EXPECT_EQ(r.out, UPTO_MENU);
                EXPECT_TRUE(
                    is_report_stack(r.err, source(v), plain({kNotAnOption})))
                    << r.err;
            }
        }
    }
}

TEST(Eyes, EachFailedReadReportsAndStops)
{
    struct Case {
        const char *name;
        std::string input;
        std::string out;
        const char *message[3]; // per variant; nullptr: the case does not apply
    };
    // Only the scanf and fscanf questionnaires, which are no exercise, print
    // these two.
    const char *number = "You have to enter a number.";
    const char *floating = "Enter a floating point number.";
    // The fgets column differs because atoi and atof turn text into 0 instead of failing. An age
    // or income of "abc" is therefore accepted there (nullptr here, checked in
    // HowEachProgramReadsItsAnswers), while "abc" at the menu becomes 0, which is outside 1 to 5
    // and is refused as not an option.
    const std::vector<Case> cases = {
        {"end of input at the first name",
         "",
         kFirstNamePrompt,
         {kFirstNameFailed, kFirstNameFailed, kFirstNameFailed}},
        {"end of input at the last name",
         "Alice\n",
         NAME_PROMPTS,
         {kLastNameFailed, kLastNameFailed, kLastNameFailed}},
        {"end of input at the age",
         "Alice\nSmith\n",
         UPTO_AGE,
         {number, kAgeFailed, number}},
        {"end of input at the menu",
         "Alice\nSmith\n42\n",
         UPTO_MENU,
         {number, kEyesFailed, number}},
        {"end of input at the income",
         "Alice\nSmith\n42\n3\n",
         UPTO_INCOME,
         {floating, kIncomeFailed, floating}},
        {"age abc",
         "Alice\nSmith\nabc\n3\n12.5\n",
         UPTO_AGE,
         {number, nullptr, number}},
        // The scan takes 42 and leaves abc, which the menu scan then meets.
        {"age 42abc",
         "Alice\nSmith\n42abc\n3\n12.5\n",
         UPTO_MENU,
         {number, nullptr, number}},
        {"menu abc",
         "Alice\nSmith\n42\nabc\n12.5\n",
         UPTO_MENU,
         {number, kNotAnOption, number}},
        // The overlong age leaves ERANGE behind; the report says "None".
        {"menu abc after an overlong age",
         "Alice\nSmith\n99999999999999999999\nabc\n",
         UPTO_MENU,
         {number, kNotAnOption, number}},
        {"income abc",
         "Alice\nSmith\n42\n3\nabc\n",
         UPTO_INCOME,
         {floating, nullptr, floating}},
    };
    for (Variant v : ALL) {
        for (const Case &c : cases) {
            if (c.message[v] == nullptr)
                continue;
            SCOPED_TRACE(program(v) + ": " + c.name);
            auto r = run_program(build_path(program(v)), {}, c.input);
            ASSERT_TRUE(r.exited);
            EXPECT_EQ(r.status, 255);
            // Comparing the full output shows that the run stopped at the failing question and
            // printed no part of the record.
            EXPECT_EQ(r.out, c.out);
            EXPECT_TRUE(
                is_report_stack(r.err, source(v), plain({c.message[v]})))
                << r.err;
        }
    }
}

TEST(Eyes, HowEachProgramReadsItsAnswers)
{
    struct Case {
        const char *name;
        std::string input;
        // Per variant: first name, last name, age, eyes, income as printed.
        std::vector<std::string> expected[3];
    };
    const std::string long98(98, 'a');
    // Two letters make the split visible: the 98 b's fill one read and the 22 c's are left over
    // for the next answer, so the long-name input has no separate last-name line.
    const std::string long120 = std::string(98, 'b') + std::string(22, 'c');
    const std::string rest22(22, 'c');
    // An empty list marks a variant that does not complete the dialogue as the others do, or is
    // covered elsewhere. In the NUL case the explicit length 20 is needed, since a string built
    // from the bare literal would end at its first byte; the name then prints as empty, without
    // even a line feed. After a 98-character last name, the number scans of the other two programs
    // skip the leftover line feed as white space.
    const std::vector<Case> cases = {
        {"fgets: text where numbers belong",
         "Alice\nSmith\nabc\n2\nabc\n",
         {{}, {"Alice\n", "Smith\n", "0", "Green", "0.000000"}, {}}},
        {"whole-number income",
         "Alice\nSmith\n42\n3\n3\n",
         {{"Alice", "Smith", "42", "Brown", "3.000000"},
          {"Alice\n", "Smith\n", "42", "Brown", "3.000000"},
          {"Alice\n", "Smith\n", "42", "Brown", "3.000000"}}},
        {"empty names",
         "\n\n42\n1\n12.5\n",
         {{"", "", "42", "Blue", "12.500000"},
          {"\n", "\n", "42", "Blue", "12.500000"},
          {"\n", "\n", "42", "Blue", "12.500000"}}},
        // 98 characters fill the read; the rest of the line, newline
        // included, is read as the next answer.  eyes_fscanf drops the last
        // character whatever it is, here the 98th.
        {"120-character first name",
         long120 + "\n42\n3\n12.5\n",
         {{long120.substr(0, 97), rest22, "42", "Brown", "12.500000"},
          {long120.substr(0, 98), rest22 + "\n", "42", "Brown", "12.500000"},
          {long120.substr(0, 98), rest22 + "\n", "42", "Brown", "12.500000"}}},
        {"98-character first name",
         long98 + "\n42\n3\n12.5\n",
         {{long98.substr(0, 97), "", "42", "Brown", "12.500000"},
          {long98, "\n", "42", "Brown", "12.500000"},
          {long98, "\n", "42", "Brown", "12.500000"}}},
        // The newline left behind goes to the age: eyes_fgets reads it as
        // 0 and then meets 42 at the menu.
        {"98-character last name",
         "Alice\n" + long98 + "\n42\n3\n12.5\n",
         {{"Alice", long98.substr(0, 97), "42", "Brown", "12.500000"},
          {},
          {"Alice\n", long98, "42", "Brown", "12.500000"}}},
        {"name line starting with a NUL byte",
         std::string("\0Al\nSmith\n42\n3\n12.5\n", 20),
         {{"", "Smith", "42", "Brown", "12.500000"},
          {"", "Smith\n", "42", "Brown", "12.500000"},
          {"", "Smith\n", "42", "Brown", "12.500000"}}},
        {"age beyond the int range",
         "Alice\nSmith\n99999999999999999999\n3\n12.5\n",
         {{"Alice", "Smith", "2147483647", "Brown", "12.500000"},
          {"Alice\n", "Smith\n", "2147483647", "Brown", "12.500000"},
          {"Alice\n", "Smith\n", "2147483647", "Brown", "12.500000"}}},
        {"age below the int range",
         "Alice\nSmith\n-3000000000\n3\n12.5\n",
         {{"Alice", "Smith", "-2147483648", "Brown", "12.500000"},
          {"Alice\n", "Smith\n", "-2147483648", "Brown", "12.500000"},
          {"Alice\n", "Smith\n", "-2147483648", "Brown", "12.500000"}}},
        {"answers with blanks around them",
         "Alice\nSmith\n  42  \n 3\n 12.5\n",
         {{"Alice", "Smith", "42", "Brown", "12.500000"},
          {"Alice\n", "Smith\n", "42", "Brown", "12.500000"},
          {"Alice\n", "Smith\n", "42", "Brown", "12.500000"}}},
    };
    for (Variant v : ALL) {
        for (const Case &c : cases) {
            const std::vector<std::string> &e = c.expected[v];
            if (e.empty())
                continue;
            SCOPED_TRACE(program(v) + ": " + c.name);
            auto r = run_program(build_path(program(v)), {}, c.input);
            ASSERT_TRUE(r.exited);
            EXPECT_EQ(r.status, 0);
            EXPECT_EQ(r.err, "");
            EXPECT_EQ(r.out, results(e[0], e[1], e[2], e[3], e[4]));
        }
    }
}

// A prompt written to a closed standard output leaves EBADF behind; the
// report of the end of input still says "None".
TEST(Eyes, EndOfInputReportsNoSystemError)
{
    for (Variant v : ALL) {
        SCOPED_TRACE(program(v));
        // With sh -c the argument after the command text becomes $0, which spares the path any
        // quoting. exec replaces the shell, so the status seen is the program's own. Input from
        // /dev/null ends at once, so the first read fails.
        auto r = run_program("/bin/sh", {"-c", "exec \"$0\" </dev/null >&-",
                                         build_path(program(v))});
        ASSERT_TRUE(r.exited);
        EXPECT_EQ(r.status, 255);
        // Only the report is checked, as standard output is closed and nothing can arrive there.
        EXPECT_TRUE(
            is_report_stack(r.err, source(v), plain({kFirstNameFailed})))
            << r.err;
    }
}

} // namespace
