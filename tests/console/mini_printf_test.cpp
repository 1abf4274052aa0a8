// SPDX-License-Identifier: MIT
// mini_printf: the program's five lines, and its copy of simple_printf
// called directly (a character prints bare, without quotes).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formatter_cases.h"
#include "run_program.h"

// The program's own formatter (programs/mini_printf.cpp, main renamed).
void simple_printf(const char *fmt, ...);

namespace {

TEST(MiniPrintf, PrintsItsFiveLines)
{
    auto r = vesk_test::run_program(vesk_test::build_path("mini_printf"));
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "3\na\n1.999000\n42.500000\nhelloC\n");
    EXPECT_EQ(r.err, "");
}

TEST(SimplePrintf, MiniPrintfCopy)
{
    std::vector<console_test::FormatterCase> cases =
        console_test::shared_formatter_cases(simple_printf, "");
    cases.push_back({"letters in order",
                     [] { simple_printf("sdc", "x", 1, 'y'); }, "x\n1\ny\n"});
    console_test::expect_formatter_output(cases);
}

} // namespace
