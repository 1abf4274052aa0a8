// SPDX-License-Identifier: MIT
// file_roundtrip: the program in a fresh directory, over an existing
// ./hello.txt and where no file can be created; ReadFile called directly
// with other bounds.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "capture.h"
#include "console_texts.h"
#include "run_program.h"

// The program's own function (programs/file_roundtrip.cpp, main renamed).
int ReadFile(const char *fname, int size, char *name, int arr_size);

namespace fs = std::filesystem;
using vesk_test::build_path;
using vesk_test::run_program;
using vesk_test::TempDir;
using namespace file_roundtrip_texts;

namespace {

// The whole standard output of a run that goes well.
std::string normal_output()
{
    return std::string(kGreeting) + "\n" + kEndOfFile + "\n" +
           vesk_test::filled(kNameLine, {kName}) + "\n";
}

bool is_empty_dir(const std::string &path)
{
    return fs::is_empty(path);
}

TEST(FileRoundtrip, NormalRunLeavesNoFile)
{
    TempDir dir;
    auto r = run_program(build_path("file_roundtrip"), {}, "", dir.path());
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, normal_output());
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(is_empty_dir(dir.path()));
}

// An existing ./hello.txt, longer than either text the program writes, is
// truncated (or the echo would go on into its old bytes) and then removed.
TEST(FileRoundtrip, ExistingFileIsOverwrittenAndRemoved)
{
    TempDir dir;
    {
        std::ofstream out(dir.path() + "/hello.txt", std::ios::binary);
        out << "an earlier file of the same name, longer than the greeting\n";
    }
    auto r = run_program(build_path("file_roundtrip"), {}, "", dir.path());
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, normal_output());
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(is_empty_dir(dir.path()));
}

// A symbolic link at ./hello.txt is followed, as mode "w+" does: the file it
// names is overwritten with the first phase's text, and only the link is
// removed.
TEST(FileRoundtrip, LinkAtTheNameHasItsTargetOverwritten)
{
    TempDir dir;
    const std::string target = dir.path() + "/target.txt";
    {
        std::ofstream out(target, std::ios::binary);
        out << "a file the link points at\n";
    }
    fs::create_symlink("target.txt", dir.path() + "/hello.txt");
    auto r = run_program(build_path("file_roundtrip"), {}, "", dir.path());
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.status, 0);
    EXPECT_FALSE(fs::is_symlink(dir.path() + "/hello.txt"));
    EXPECT_FALSE(fs::exists(dir.path() + "/hello.txt"));
    std::ifstream in(target, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)),
                     std::istreambuf_iterator<char>());
    EXPECT_EQ(text, std::string(kGreeting) + "\n");
}

// The echo is what the file gave back, not the text the program wrote: a
// link at the name to /dev/null takes the greeting and gives back nothing,
// so the first phase echoes nothing and still meets the end of the file.
// The second phase, the link removed by the first, reads the name back from
// a file of its own.
TEST(FileRoundtrip, EchoIsWhatTheFileGaveBack)
{
    TempDir dir;
    fs::create_symlink("/dev/null", dir.path() + "/hello.txt");
    auto r = run_program(build_path("file_roundtrip"), {}, "", dir.path());
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, std::string(kEndOfFile) + "\n" +
                         vesk_test::filled(kNameLine, {kName}) + "\n");
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(is_empty_dir(dir.path()));
}

TEST(FileRoundtrip, UncreatableFileWritesNothingToStandardOutput)
{
    // A read-only directory stops anyone but root; /proc stops root too.
    TempDir dir;
    std::string where = "/proc";
    if (geteuid() != 0) {
        ASSERT_EQ(chmod(dir.path().c_str(), 0555), 0);
        where = dir.path();
    }
    auto r = run_program(build_path("file_roundtrip"), {}, "", where);
    chmod(dir.path().c_str(), 0755);
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(
        r.err.rfind(std::string(file_roundtrip_texts::kOpenFailed) + ": ", 0),
        0u)
        << r.err;
    EXPECT_EQ(r.err.back(), '\n');
}

TEST(FileRoundtrip, FailedWriteIsReportedNotTakenForAShortFile)
{
    // A file size limit of 0 makes the write of the greeting fail (EFBIG);
    // the pipes to the test are not files, so the output still arrives.
    TempDir dir;
    vesk_test::RunOptions options;
    options.args = {"-c", "trap '' XFSZ; ulimit -f 0; exec \"$0\"",
                    build_path("file_roundtrip")};
    options.cwd = dir.path();
    auto r = run_program("/bin/sh", options);
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, std::string(file_roundtrip_texts::kWriteFailed) + ": " +
                         std::strerror(EFBIG) + "\n");
    EXPECT_TRUE(is_empty_dir(dir.path()));
}

// Runs ReadFile inside a fresh directory and hands back what it printed.
struct ReadFileRun {
    int result;
    std::string out, err;
    bool file_left;
};

ReadFileRun read_file_in(const TempDir &dir, int size, char *name, int arr_size)
{
    ReadFileRun run{};
    const fs::path previous = fs::current_path();
    fs::current_path(dir.path());
    auto [out, err] = vesk_test::capture_output(
        [&] { run.result = ReadFile("./hello.txt", size, name, arr_size); });
    run.file_left = fs::exists("hello.txt");
    fs::current_path(previous);
    run.out = out;
    run.err = err;
    return run;
}

TEST(ReadFile, TakesCharactersUpToTheBounds)
{
    struct Case {
        int size, arr_size;
        std::string name; // what the buffer holds up to its first NUL
        int result;
        std::string out;
    };
    const std::string eof =
        std::string(file_roundtrip_texts::kEndOfFile) + "\n";
    const std::vector<Case> cases = {
        {12, 100, kName, 1, ""},
        {12, 5, std::string(kName, 4), 1, ""},
        {1, 100, "", 1, ""},
        {12, 1, "", 1, ""},
        {13, 100, kName + std::string("\n"), 1, ""},
        // The 13th conversion meets the end of the file and stores nothing:
        // the position keeps what the buffer held.
        {14, 100, kName + std::string("\nZ"), 0, eof},
        {40, 100, kName + std::string("\n") + std::string(27, 'Z'), 0, eof},
        {0, 100, "", 1, ""},
        {-5, 100, "", 1, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("size " + std::to_string(c.size) + ", arr_size " +
                     std::to_string(c.arr_size));
        TempDir dir;
        char name[100];
        std::memset(name, 'Z', sizeof name);
        name[99] = '\0';
        ReadFileRun run = read_file_in(dir, c.size, name, c.arr_size);
        EXPECT_EQ(run.result, c.result);
        EXPECT_EQ(std::string(name), c.name);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, "");
        EXPECT_FALSE(run.file_left);
    }
}

TEST(ReadFile, ZeroCapacityWritesNothing)
{
    TempDir dir;
    char guard[2] = {'G', 'G'};
    ReadFileRun run = read_file_in(dir, 12, guard, 0);
    EXPECT_EQ(run.result, 1);
    EXPECT_EQ(guard[0], 'G');
    EXPECT_EQ(guard[1], 'G');
}

// With size 14 the 13th conversion meets the end of the file only when the
// earlier, longer content was truncated away.
TEST(ReadFile, ExistingFileIsOverwrittenAndRemoved)
{
    TempDir dir;
    {
        std::ofstream out(dir.path() + "/hello.txt", std::ios::binary);
        out << "0123456789abcdefghij";
    }
    char name[100] = "";
    ReadFileRun run = read_file_in(dir, 14, name, 100);
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(std::string(name), kName + std::string("\n"));
    EXPECT_EQ(run.out, std::string(file_roundtrip_texts::kEndOfFile) + "\n");
    EXPECT_EQ(run.err, "");
    EXPECT_FALSE(run.file_left);
}

} // namespace
