// SPDX-License-Identifier: MIT
// bounded_copy: the program's run, safercopy over a table of sizes checking
// every byte of the destination, and its null-pointer assertion.
#include <limits.h>

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "capture.h"
#include "run_program.h"
#include "techniques_texts.h"

// The program's source unit, compiled into this test with its main renamed
// so that GoogleTest's stays the entry point.  The source keeps its assert
// in every build type itself, which the death test below relies on.
#define main bounded_copy_main
#include "programs/bounded_copy.cpp"
#undef main

using namespace vesk_test;

TEST(BoundedCopyProgram, WritesTwoDebugReportsAndExitsZero)
{
    ProgramResult result = run_program(build_path("bounded_copy"));
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "");
    const std::string file = "programs/bounded_copy\\.cpp";
    EXPECT_TRUE(std::regex_match(
        result.err,
        std::regex(debug_report_pattern(
                       file, filled(safercopy_texts::kCopying,
                                    {"0123456789", "11", "0123456", "8"})) +
                   debug_report_pattern(file, filled(safercopy_texts::kResult,
                                                     {"0123456", "8"})))))
        << result.err;
}

// Each case names how many source characters must arrive and whether the
// call is refused; every byte of the destination (and of a margin after
// it) is checked against that.  The source lies on the heap with exactly
// its 11 characters, so a read past them shows under the sanitizers.
TEST(BoundedCopy, SafercopyCopiesAtMostToLenMinusOneAndTerminates)
{
    struct Case {
        int from_len, to_len;
        int rc;     // 1: copied, -1: refused
        int copied; // characters of the source that arrive
    };
    const Case cases[] = {
        {11, 8, 1, 7}, // the program's call
        {7, 8, 1, 7},  // the source fits exactly
        {8, 8, 1, 7},        {11, 11, 1, 10},
        {11, 12, 1, 11}, // the source's terminator is copied too
        {11, 16, 1, 11}, // 11..14 keep what they held
        {3, 10, 1, 3},       {20, 5, 1, 4}, // reads no more than it copies
        {0, 1, 1, 0},        {0, 5, 1, 0},
        {5, 1, 1, 0}, // only room for the terminator
        {-1, 8, -1, 0},      {-11, 8, -1, 0},
        {INT_MIN, 8, -1, 0}, {5, 0, -1, 0},
        {5, -3, -1, 0},      {5, INT_MIN, -1, 0},
        {-1, 0, -1, 0},
    };
    const std::vector<char> from = {'0', '1', '2', '3', '4', '5',
                                    '6', '7', '8', '9', '\0'};
    const int capacity = 16, margin = 8;

    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.from_len) + ", " +
                     std::to_string(c.to_len));
        std::vector<char> to(capacity + margin, '#');
        std::vector<char> expected = to;
        for (int i = 0; i < c.copied; i++) {
            expected[i] = from[i];
        }
        if (c.rc == 1) {
            expected[c.to_len - 1] = '\0';
        }

        EXPECT_EQ(safercopy(c.from_len, from.data(), c.to_len, to.data()),
                  c.rc);
        EXPECT_EQ(std::string(to.begin(), to.end()),
                  std::string(expected.begin(), expected.end()));
    }
}

TEST(BoundedCopy, CopyStopsAfterTheTerminator)
{
    std::string to(8, '#');
    copy(&to[0], "abc");
    EXPECT_EQ(to, std::string("abc\0####", 8));
}

// The assertion comes before the sizes are looked at, so a null pointer
// ends the process even with sizes that would be refused.
TEST(BoundedCopyDeathTest, NullPointerFailsTheAssertion)
{
    char buffer[8] = "";
    const std::string message =
        "Assertion `" + std::string(safercopy_texts::kAssertion) + "' failed";
    EXPECT_DEATH(safercopy(1, nullptr, 8, buffer), message);
    EXPECT_DEATH(safercopy(1, "x", 8, nullptr), message);
    EXPECT_DEATH(safercopy(-1, nullptr, 0, nullptr), message);
}
