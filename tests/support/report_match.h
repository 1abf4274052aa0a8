// SPDX-License-Identifier: MIT
// report_match.h - whole-stream comparisons of diag.h reports: each expected
// report names its file exactly (the line by pattern, or exactly when
// given), its errno text and its message.
#pragma once

#include <cerrno>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "capture.h"

namespace vesk_test {

struct Report {
    std::string file;       // project-relative path, e.g. "src/vesk/darray.h"
    std::string errno_text; // "None", or strerror's text; empty: a debug report
    std::string message;    // the expanded message
    int line = 0;           // 0: any line
};

inline Report error_report(std::string file, std::string errno_text,
                           std::string message)
{
    return {std::move(file), std::move(errno_text), std::move(message), 0};
}

inline Report debug_report(std::string file, std::string message)
{
    return {std::move(file), "", std::move(message), 0};
}

// A regular expression matching exactly the given reports, in order.
inline std::string reports_pattern(const std::vector<Report> &reports)
{
    std::string pattern;
    for (const Report &r : reports) {
        const std::string file = regex_escape(r.file);
        const std::string line = r.line > 0 ? std::to_string(r.line) : "[0-9]+";
        pattern +=
            r.errno_text.empty()
                ? debug_report_pattern(file, r.message, line)
                : error_report_pattern(file, r.errno_text, r.message, line);
    }
    return pattern;
}

// True when text consists of exactly the given reports.
inline bool is_reports(const std::string &text,
                       const std::vector<Report> &reports)
{
    return std::regex_match(text, std::regex(reports_pattern(reports)));
}

inline std::string errno_text(int value)
{
    return value == 0 ? "None" : std::strerror(value);
}

} // namespace vesk_test

// EXPECT_REPORTS(text, {reports...}): text is exactly those reports.
#define EXPECT_REPORTS(text, ...)                                              \
    EXPECT_TRUE(::vesk_test::is_reports((text), __VA_ARGS__))                  \
        << "actual:\n"                                                         \
        << (text) << "expected pattern:\n"                                     \
        << ::vesk_test::reports_pattern(__VA_ARGS__)
