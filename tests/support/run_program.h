// SPDX-License-Identifier: MIT
// run_program.h - runs a built program as a child process and collects what
// it wrote, so program tests compare whole outputs and exit statuses.
#pragma once

#include <string>
#include <vector>

namespace vesk_test {

struct ProgramResult {
    std::string out;     // everything written to standard output
    std::string err;     // everything written to standard error
    int status = -1;     // exit status, valid when exited is true
    bool exited = false; // ended through exit/return from main
    int signal = 0;      // the signal that ended it, when it did not exit
};

struct RunOptions {
    std::vector<std::string> args; // argv[1..]; argv[0] is the program path
    std::string input;             // written to standard input, then EOF
    std::string cwd;               // working directory; empty: the current one
    std::vector<std::string> env;  // extra "NAME=value" entries
    bool close_stdin = false;      // start with standard input closed
    std::string stdout_file; // when set, standard output is this file (say
                             // /dev/full), not collected in out
    std::string argv0;       // argv[0]; empty: the path
};

// Runs path with the options; never throws for a failing child (a failure to
// start it shows as exit status 127 with the reason on err).
ProgramResult run_program(const std::string &path,
                          const RunOptions &options = {});

// Shorthand: arguments and standard input.
ProgramResult run_program(const std::string &path,
                          const std::vector<std::string> &args,
                          const std::string &input = "",
                          const std::string &cwd = "");

// build/<name>: where the build puts a deliverable.
std::string build_path(const std::string &name);

// <source root>/<relative>, the root taken from the environment variable
// VESK_SOURCE_DIR (CTest sets it for every test); throws std::runtime_error
// when it is not set.
std::string source_path(const std::string &relative);

// A fresh empty directory under the system's temporary directory, removed
// with its contents when the object goes.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;
    const std::string &path() const
    {
        return path_;
    }

  private:
    std::string path_;
};

// Splits text into lines at '\n'; a final line without '\n' is kept.
std::vector<std::string> split_lines(const std::string &text);

} // namespace vesk_test
