// console_support.h - helpers shared by the console program tests: standard
// input from a byte string inside the test process, and exact matching of
// stacks of error reports.
#pragma once

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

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

// True when line is exactly the error report of file with this errno text
// and message, at any line number: "[ERROR] (<file>:<line>: errno: <text>)
// <message>".
inline bool is_report(const std::string &line, const std::string &file,
                      const Report &report)
{
    const std::string head = "[ERROR] (" + file + ":";
    const std::string tail =
        ": errno: " + report.errno_text + ") " + report.message;
    if (line.size() < head.size() + tail.size() ||
        line.compare(0, head.size(), head) != 0 ||
        line.compare(line.size() - tail.size(), tail.size(), tail) != 0) {
        return false;
    }
    const std::string number =
        line.substr(head.size(), line.size() - head.size() - tail.size());
    return !number.empty() &&
           number.find_first_not_of("0123456789") == std::string::npos;
}

// True when err consists of exactly these reports of file, in order, each
// ending in a line feed.
inline bool is_report_stack(const std::string &err, const std::string &file,
                            const std::vector<Report> &reports)
{
    size_t start = 0;
    for (const Report &report : reports) {
        size_t end = err.find('\n', start);
        if (end == std::string::npos ||
            !is_report(err.substr(start, end - start), file, report)) {
            return false;
        }
        start = end + 1;
    }
    return start == err.size();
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
