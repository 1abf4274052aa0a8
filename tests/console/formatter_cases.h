// SPDX-License-Identifier: MIT
// formatter_cases.h - the cases both copies of simple_printf (mini_printf's
// and scan_form's) must pass, and the check that runs them.  The copies
// differ only in how they print a character: bare, or between quotes.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "capture.h"

namespace console_test {

using Formatter = void (*)(const char *fmt, ...);

struct FormatterCase {
    const char *name;
    std::function<void()> call;
    std::string out; // exactly what it writes to standard output
};

// The shared cases for the copy print, which puts quote ("" or "'") on
// either side of a character.
inline std::vector<FormatterCase>
shared_formatter_cases(Formatter print, const std::string &quote)
{
    return {
        {"empty", [print] { print(""); }, ""},
        {"c", [print] { print("c", 'A'); }, quote + "A" + quote + "\n"},
        {"d", [print] { print("d", -5); }, "-5\n"},
        {"f", [print] { print("f", 42.5); }, "42.500000\n"},
        {"s empty", [print] { print("s", ""); }, "\n"},
        {"%d", [print] { print("%d", 7); }, "7\n"},
        {"xd", [print] { print("xd", 7); }, "7\n"},
    };
}

// Each case writes exactly its text to standard output and nothing to
// standard error.
inline void expect_formatter_output(const std::vector<FormatterCase> &cases)
{
    for (const FormatterCase &c : cases) {
        SCOPED_TRACE(c.name);
        auto [out, err] = vesk_test::capture_output(c.call);
        EXPECT_EQ(out, c.out);
        EXPECT_EQ(err, "");
    }
}

} // namespace console_test
