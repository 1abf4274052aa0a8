// SPDX-License-Identifier: MIT
// capture.cpp - redirection of fds 1 and 2 into unlinked temporary files.
#include "capture.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <unistd.h>

namespace vesk_test {

namespace {

int temp_file()
{
    // mkstemp overwrites the X's in place, so this has to be a writable array.
    char name[] = "/tmp/vesk-capture-XXXXXX";
    int fd = mkstemp(name);
    if (fd < 0)
        throw std::runtime_error("mkstemp failed");
    // The file lives on until its descriptor is closed, so nothing stays in /tmp even if the test
    // dies.
    unlink(name);
    return fd;
}

std::string read_all(int fd)
{
    std::string text;
    char buffer[4096];
    // Descriptors made by dup2 share one file offset, which the captured writes have left at the
    // end.
    lseek(fd, 0, SEEK_SET);
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<size_t>(n));
    return text;
}

} // namespace

Capture::Capture()
{
    // Text buffered before the capture would otherwise be flushed into the temporary files and
    // count as captured.
    std::fflush(stdout);
    std::fflush(stderr);
    file_out_ = temp_file();
    file_err_ = temp_file();
    // Duplicates come first because dup2 closes what descriptors 1 and 2 refer to.
    saved_out_ = dup(STDOUT_FILENO);
    saved_err_ = dup(STDERR_FILENO);
    dup2(file_out_, STDOUT_FILENO);
    dup2(file_err_, STDERR_FILENO);
}

void Capture::finish()
{
    // out(), err() and the destructor all come through here; a second pass would use descriptors
    // already closed.
    if (done_)
        return;
    done_ = true;
    // Flushing has to precede the dup2 calls, or text still buffered would go to the original
    // streams and be missing from the capture.
    std::fflush(stdout);
    std::fflush(stderr);
    dup2(saved_out_, STDOUT_FILENO);
    dup2(saved_err_, STDERR_FILENO);
    close(saved_out_);
    close(saved_err_);
    out_ = read_all(file_out_);
    err_ = read_all(file_err_);
    close(file_out_);
    close(file_err_);
}

Capture::~Capture()
{
    finish();
}

const std::string &Capture::out()
{
    finish();
    return out_;
}

const std::string &Capture::err()
{
    finish();
    return err_;
}

std::string regex_escape(const std::string &text)
{
    static const std::string special = R"(\^$.|?*+()[]{})";
    std::string escaped;
    for (char c : text) {
        // For example, "(null)" becomes "\(null\)", which matches the parentheses instead of
        // opening a group.
        if (special.find(c) != std::string::npos)
            escaped += '\\';
        escaped += c;
    }
    return escaped;
}

std::string error_report_pattern(const std::string &file,
                                 const std::string &errno_text,
                                 const std::string &message,
                                 const std::string &line)
{
    return "\\[ERROR\\] \\(" + file + ":" + line +
           ": errno: " + regex_escape(errno_text) + "\\) " +
           regex_escape(message) + "\n";
}

std::string debug_report_pattern(const std::string &file,
                                 const std::string &message,
                                 const std::string &line)
{
    return "DEBUG " + file + ":" + line + ": " + regex_escape(message) + "\n";
}

} // namespace vesk_test
