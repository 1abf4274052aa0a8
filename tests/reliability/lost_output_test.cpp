// SPDX-License-Identifier: MIT
// Every program run with its standard output on /dev/full, where every
// write fails with ENOSPC, and on a terminal whose other side has closed,
// where every write fails with EIO.  Output is buffered, so the failure
// only shows when the buffer is written, at exit at the latest: a program
// that prints must then end with its failure status, with standard error
// as in the normal run (no new message).  A program that prints nothing has
// nothing to lose and keeps its normal status.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "run_program.h"

using namespace vesk_test;

namespace {

struct Row {
    std::string name;
    std::vector<std::string> args;
    std::string input;
    int normal_status;
    int lost_status; // the status with standard output on /dev/full
};

const std::string kAnswers = "Alice\nSmith\n42\n3\n12.5\n";

const std::vector<Row> kPrograms = {
    {"darray_check", {}, "", 0, 1},
    {"plugin_check", {}, "", 0, 1},
    {"scan_form", {}, "Alice\nA\nSmith\n42\n", 0, 255},
    {"mini_printf", {}, "", 0, 1},
    {"eyes_fscanf", {}, kAnswers, 0, 255},
    {"eyes_fgets", {}, kAnswers, 0, 255},
    {"eyes_scanf", {}, kAnswers, 0, 255},
    {"file_roundtrip", {}, "", 0, 1},
    {"copy_loops", {}, "", 0, 0},   // prints nothing
    {"bounded_copy", {}, "", 0, 0}, // prints nothing
    // The third sort is refused, so fnsort ends with 1 in any case.
    {"fnsort", {"4", "3", "1", "5", "6"}, "", 1, 1},
    {"signed_table", {}, "", 0, 1},
    {"negatives_table", {}, "", 0, 1},
    {"powers_table", {}, "", 0, 1},
    {"pointer_table", {}, "", 0, 1},
    {"strings_table", {}, "", 0, 1},
    {"person_records", {}, "", 0, 1},
    {"vowel_scan", {"Everybody"}, "", 0, 1},
    {"greetings", {}, "", 0, 1},
#ifdef VESK_TEST_HELLO_SIM
    {"hello_sim", {}, "", 0, 1},
#endif
};

// Runs the program from a scratch directory whose build/ is the build
// directory (plugin_check finds build/libtextfx.so there, file_roundtrip
// writes its file there), as ./build/NAME.  Standard output goes to
// stdout_file when given, or else to the open descriptor stdout_fd when
// that is not -1.
ProgramResult run_from_scratch(const Row &row, const std::string &stdout_file,
                               int stdout_fd = -1)
{
    TempDir dir;
    std::filesystem::create_directory_symlink(VESK_BUILD_DIR,
                                              dir.path() + "/build");
    RunOptions options;
    options.args = row.args;
    options.input = row.input;
    options.cwd = dir.path();
    options.stdout_file = stdout_file;
    if (stdout_fd < 0)
        return run_program("./build/" + row.name, options);
    // The shell hands the inherited descriptor on as standard output.
    options.args.insert(options.args.begin(),
                        {"-c",
                         "exec \"$0\" \"$@\" >&" + std::to_string(stdout_fd),
                         "./build/" + row.name});
    return run_program("/bin/sh", options);
}

// A pseudo-terminal whose other side is already closed.  The C library
// still takes it for a terminal (by its device number: isatty itself fails
// on it now) and line-buffers standard output, so each line's write fails
// (EIO) as it is printed and the buffer is empty again by exit; only the
// stream's error flag still tells.  Returns the terminal's descriptor, or
// -1.
int orphaned_terminal()
{
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0)
        return -1;
    int terminal = -1;
    if (grantpt(master) == 0 && unlockpt(master) == 0) {
        const char *name = ptsname(master);
        if (name != nullptr)
            terminal = open(name, O_RDWR | O_NOCTTY);
    }
    close(master);
    return terminal;
}

} // namespace

TEST(LostOutput, EveryProgramFailsWhenItsOutputCannotBeWritten)
{
    for (const Row &row : kPrograms) {
        SCOPED_TRACE(row.name);
        const ProgramResult normal = run_from_scratch(row, "");
        ASSERT_TRUE(normal.exited) << "signal " << normal.signal;
        EXPECT_EQ(normal.status, row.normal_status) << normal.err;
        if (row.lost_status == 0) {
            EXPECT_EQ(normal.out, "") << "it prints, so it can lose output";
        }

        const ProgramResult lost = run_from_scratch(row, "/dev/full");
        ASSERT_TRUE(lost.exited) << "signal " << lost.signal;
        EXPECT_EQ(lost.status, row.lost_status);
        EXPECT_EQ(lost.err, normal.err);
    }
}

TEST(LostOutput, EveryProgramFailsWhenItsTerminalHasGone)
{
    for (const Row &row : kPrograms) {
        SCOPED_TRACE(row.name);
        const ProgramResult normal = run_from_scratch(row, "");
        const int terminal = orphaned_terminal();
        ASSERT_GE(terminal, 0) << std::strerror(errno);
        const ProgramResult lost = run_from_scratch(row, "", terminal);
        close(terminal);
        ASSERT_TRUE(lost.exited) << "signal " << lost.signal;
        EXPECT_EQ(lost.status, row.lost_status);
        EXPECT_EQ(lost.err, normal.err);
    }
}
