// SPDX-License-Identifier: MIT
// plugin_texts.h - every line and message the checks of the textfx and
// plugin_check exercises expect, in one table per exercise (namespace
// NAME_texts for the exercise NAME).  The checks take their expected texts
// from here, and tests/practise/texts_run checks that each stands, word for
// word, in the reading material the exercise's README sends the learner to.
// A text with a printf conversion is a format (text_table.h fills it in).
#pragma once

#include "text_table.h"

namespace textfx_texts {

inline constexpr char kPrintMessage[] = "A STRING: %s";

} // namespace textfx_texts

namespace plugin_check_texts {

// The plugin form of minunit.h: banner, verdict and count line.
inline constexpr char kBanner[] = "----";
inline constexpr char kRunning[] = "RUNNING: %s";
inline constexpr char kPassed[] = "ALL TESTS PASSED";
inline constexpr char kFailed[] = "FAILED: %s";
inline constexpr char kCountLine[] = "Tests  run: %d";
// The steps of the check, their data and the messages they fail with.
inline constexpr char kPrintData[] = "Hello, Tesrin";
inline constexpr char kCaseData[] = "hello, Tesrin";
inline constexpr char kFailData[] = "Hello";
inline constexpr char kOpenFailed[] = "Failed to open the library to test.";
inline constexpr char kPrintFailed[] = "print_a_message failed.";
inline constexpr char kUppercaseFailed[] = "uppercase failed.";
inline constexpr char kLowercaseFailed[] = "lowercase failed.";
inline constexpr char kFailShouldFail[] = "fail_on_purpose should fail.";
inline constexpr char kNotFound[] =
    "Did not find %s function in the library %s: %s";
inline constexpr char kWrongStatus[] = "Function %s return %d for data: %s";
// The loader's message in kNotFound for a symbol found at address null.
inline constexpr char kNullAddress[] = "its address is null";

} // namespace plugin_check_texts
