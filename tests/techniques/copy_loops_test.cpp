// SPDX-License-Identifier: MIT
// copy_loops: the program's run, and its copy functions called directly.
#include <errno.h>

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "capture.h"
#include "run_program.h"
#include "techniques_texts.h"

// The program's source unit, compiled into this test with its main renamed
// so that GoogleTest's stays the entry point.
#define main copy_loops_main
#include "programs/copy_loops.cpp"
#undef main

using namespace vesk_test;

namespace {

using CopyFunction = int (*)(char *from, char *to, int count);

struct CopyUnderTest {
    const char *name;
    CopyFunction copy;
    bool returns_count; // false: returns the number copied (0 for count <= 0)
};

const CopyUnderTest kCopies[] = {
    {"normal_copy", normal_copy, false},
    {"duffs_device", duffs_device, true},
    {"vells_device", vells_device, true},
};

// Margin on both sides of the destination, to catch writes outside it.
constexpr int kMargin = 16;
constexpr int kCapacity = 1024;

} // namespace

TEST(CopyLoopsProgram, CorrectRunIsSilentAndExitsZero)
{
    ProgramResult result = run_program(build_path("copy_loops"));
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
}

// Every copy over counts that hit each entry point of the unrolled loop, a
// pass boundary either side, the program's 999, and counts of 0 and below:
// exactly the first count bytes change, to the source's, and nothing before
// or after the destination's first count bytes is written.
TEST(CopyLoops, CopiesExactlyCountBytesAndReturnsAsDocumented)
{
    const int counts[] = {0,  1,  2,   3,    4,  5,  6,  7,  8,  9,  15,
                          16, 17, 999, 1024, -1, -5, -7, -8, -9, -16};
    std::vector<char> from(kCapacity);
    for (int i = 0; i < kCapacity; i++) {
        from[i] = (char)('A' + (i * 7) % 53); // neighbours always differ
    }

    for (const CopyUnderTest &c : kCopies) {
        for (int count : counts) {
            SCOPED_TRACE(std::string(c.name) + " count " +
                         std::to_string(count));
            std::vector<char> to(kCapacity + 2 * kMargin, '#');
            std::vector<char> expected = to;
            for (int i = 0; i < count; i++) {
                expected[kMargin + i] = from[i];
            }

            int rc = c.copy(from.data(), to.data() + kMargin, count);

            EXPECT_EQ(rc, c.returns_count ? count : (count > 0 ? count : 0));
            EXPECT_EQ(std::string(to.begin(), to.end()),
                      std::string(expected.begin(), expected.end()));
        }
    }
}

// The copies go one byte at a time, first byte first: copying a buffer onto
// itself shifted by one spreads its first byte over the whole range.  A
// block copy or a copy from the end would not.
TEST(CopyLoops, CopyBytesInAscendingOrder)
{
    for (const CopyUnderTest &c : kCopies) {
        SCOPED_TRACE(c.name);
        std::string buffer = "abcdefghijklmnopqrstu"; // 21 bytes
        c.copy(&buffer[0], &buffer[1], 19);
        EXPECT_EQ(buffer, "aaaaaaaaaaaaaaaaaaaau");
    }
}

TEST(CopyLoopsValidCopy, AcceptsMatchingDataSilently)
{
    char data[] = {'x', 'x', 'x', 'y'};
    int rc = -1;
    auto [out, err] = capture_output([&] {
        rc = valid_copy(data, 3, 'x'); // the 'y' lies beyond count
    });
    EXPECT_EQ(rc, 1);
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "");
}

TEST(CopyLoopsValidCopy, CountZeroOrBelowLooksAtNothing)
{
    EXPECT_EQ(valid_copy(nullptr, 0, 'x'), 1);
    EXPECT_EQ(valid_copy(nullptr, -3, 'x'), 1);
}

// One report, for the first mismatch only: its index from 0, the character
// found, then the one expected.  errno is left as it was.
TEST(CopyLoopsValidCopy, ReportsFirstMismatchOnly)
{
    struct Case {
        std::string data;
        std::string message;
    };
    const Case cases[] = {
        {"xxxxxyxy", filled(copy_loops_texts::kMismatch, {"5", "y", "x"})},
        {"yxxxxxxx", filled(copy_loops_texts::kMismatch, {"0", "y", "x"})},
        {"xxxxxxxz", filled(copy_loops_texts::kMismatch, {"7", "z", "x"})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.data);
        std::string data = c.data;
        int rc = -1;
        errno = 0;
        auto [out, err] = capture_output(
            [&] { rc = valid_copy(&data[0], (int)data.size(), 'x'); });
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(errno, 0);
        EXPECT_EQ(out, "");
        EXPECT_TRUE(std::regex_match(
            err, std::regex(error_report_pattern("programs/copy_loops\\.cpp",
                                                 "None", c.message))))
            << err;
    }
}
