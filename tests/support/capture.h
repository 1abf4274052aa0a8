// SPDX-License-Identifier: MIT
// capture.h - collects what the code under test writes to standard output
// and standard error inside the test process.
#pragma once

#include <string>

namespace vesk_test {

// While alive, file descriptors 1 and 2 point at temporary files; finish()
// (or the destructor) flushes the C streams and puts the originals back.
class Capture {
  public:
    Capture();
    ~Capture();
    Capture(const Capture &) = delete;
    Capture &operator=(const Capture &) = delete;

    // Stops capturing (once) and keeps what was written.
    void finish();
    const std::string &out();
    const std::string &err();

  private:
    int saved_out_ = -1, saved_err_ = -1;
    int file_out_ = -1, file_err_ = -1;
    bool done_ = false;
    std::string out_, err_;
};

// Runs fn with both streams captured.
template <typename F> std::pair<std::string, std::string> capture_output(F &&fn)
{
    Capture capture;
    fn();
    capture.finish();
    return {capture.out(), capture.err()};
}

// A regular expression that matches exactly the error report of diag.h for
// file (a regex fragment), the line (a regex fragment; any line unless
// given), errno text and message (both literal).
std::string error_report_pattern(const std::string &file,
                                 const std::string &errno_text,
                                 const std::string &message,
                                 const std::string &line = "[0-9]+");

// The same for a debug report.
std::string debug_report_pattern(const std::string &file,
                                 const std::string &message,
                                 const std::string &line = "[0-9]+");

// Escapes text for use inside a std::regex.
std::string regex_escape(const std::string &text);

} // namespace vesk_test
