// SPDX-License-Identifier: MIT
// console_support.h - helpers shared by the console program tests: standard
// input from a byte string inside the test process, and stacks of error
// reports of one file (matched by report_match.h).
#pragma once

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "report_match.h"

namespace console_test {

// While alive, stdin reads the given bytes (NUL bytes included) from a
// temporary file; consumed() tells how many of them were read so far.
class StdinFrom {
  public:
    explicit StdinFrom(const std::string &input)
    {
        file_ = std::tmpfile();
        if (file_ == nullptr)
            throw std::runtime_error("tmpfile failed");
        if (!input.empty() &&
            std::fwrite(input.data(), 1, input.size(), file_) != input.size()) {
            throw std::runtime_error("writing standard input failed");
        }
        std::rewind(file_);
        saved_ = stdin;
        stdin = file_;
    }
    ~StdinFrom()
    {
        stdin = saved_;
        std::fclose(file_);
    }
    StdinFrom(const StdinFrom &) = delete;
    StdinFrom &operator=(const StdinFrom &) = delete;

    long consumed() const
    {
        return std::ftell(file_);
    }

  private:
    FILE *file_ = nullptr;
    FILE *saved_ = nullptr;
};

// One expected error report: its message and errno text.
struct Report {
    std::string message;
    std::string errno_text = "None";
};

// True when err consists of exactly these reports of file, in order, each
// ending in a line feed.
inline bool is_report_stack(const std::string &err, const std::string &file,
                            const std::vector<Report> &reports)
{
    std::vector<vesk_test::Report> expected;
    for (const Report &report : reports)
        expected.push_back(
            vesk_test::error_report(file, report.errno_text, report.message));
    return vesk_test::is_reports(err, expected);
}

// Messages only, every errno text "None".
inline std::vector<Report> plain(const std::vector<std::string> &messages)
{
    std::vector<Report> reports;
    for (const std::string &message : messages)
        reports.push_back({message});
    return reports;
}

} // namespace console_test
