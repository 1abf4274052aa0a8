// SPDX-License-Identifier: MIT
// mini_printf: the program's five lines, and its copy of simple_printf
// called directly (a character prints bare, without quotes).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "capture.h"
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
    struct Case {
        const char *name;
        std::function<void()> call;
        std::string out;
    };
    const std::vector<Case> cases = {
        {"empty", [] { simple_printf(""); }, ""},
        {"c", [] { simple_printf("c", 'A'); }, "A\n"},
        {"d", [] { simple_printf("d", -5); }, "-5\n"},
        {"f", [] { simple_printf("f", 42.5); }, "42.500000\n"},
        {"s empty", [] { simple_printf("s", ""); }, "\n"},
        {"%d", [] { simple_printf("%d", 7); }, "7\n"},
        {"xd", [] { simple_printf("xd", 7); }, "7\n"},
        {"letters in order", [] { simple_printf("sdc", "x", 1, 'y'); },
         "x\n1\ny\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto [out, err] = vesk_test::capture_output(c.call);
        EXPECT_EQ(out, c.out);
        EXPECT_EQ(err, "");
    }
}

} // namespace
