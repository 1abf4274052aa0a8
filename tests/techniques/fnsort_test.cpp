// SPDX-License-Identifier: MIT
// fnsort: the orderings, the sorts and test_sort called directly, and the
// program run over argument lists a user might type.
#include <errno.h>
#include <limits.h>
#include <string.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "capture.h"
#include "run_program.h"
#include "techniques_texts.h"

// The program's source unit, compiled into this test with its main renamed
// so that GoogleTest's stays the entry point.
#define main fnsort_main
#include "programs/fnsort.cpp"
#undef main

using namespace vesk_test;

namespace {

const std::string kRefusal = std::string(fnsort_texts::kNoComparator) + "\n";

// 25 entries of "%2x:", as the dump line prints them.
const std::regex kDumpLine("(([0-9a-f]{2}| [0-9a-f]):){25}");

// The dump line test_sort should print for cmp, from cmp's own bytes.
std::string dump_of(compare_cb cmp)
{
    unsigned char bytes[25];
    memcpy(bytes, (const void *)cmp, sizeof bytes);
    std::string line;
    char entry[8];
    for (unsigned char byte : bytes) {
        snprintf(entry, sizeof entry, "%2x:", (unsigned)byte);
        line += entry;
    }
    return line;
}

std::vector<int> run_sort(sort s, std::vector<int> numbers, compare_cb cmp)
{
    std::vector<int> before = numbers;
    int *sorted = s(numbers.data(), (int)numbers.size(), cmp);
    EXPECT_NE(sorted, nullptr);
    std::vector<int> result(sorted, sorted + numbers.size());
    free(sorted);
    EXPECT_EQ(numbers, before) << "the input was changed";
    return result;
}

// Orders by the tens digit only, so numbers with the same tens digit tie:
// their order in the result shows how a sort treats ties.
int by_tens(int a, int b)
{
    return a / 10 - b / 10;
}

int calls = 0;
int counting_order(int a, int b)
{
    ++calls;
    return sorted_order(a, b);
}

int sign(int value)
{
    return (value > 0) - (value < 0);
}

} // namespace

// a - b exactly when it fits in an int, otherwise the right sign; the
// wrapping subtraction would get every overflowing pair the wrong way round.
TEST(FnsortOrders, SortedAndReverseOrderNeverFlipSign)
{
    struct Case {
        int a, b;
        int expected; // the value, or only its sign when !exact
        bool exact;
    };
    const Case cases[] = {
        {3, 1, 2, true},
        {1, 3, -2, true},
        {5, 5, 0, true},
        {-4, 6, -10, true},
        {INT_MAX, 0, INT_MAX, true},
        {INT_MIN, 0, INT_MIN, true},
        {-1, INT_MAX, INT_MIN, true},
        {2000000000, -2000000000, 1, false},
        {-2000000000, 2000000000, -1, false},
        {INT_MAX, INT_MIN, 1, false},
        {INT_MIN, INT_MAX, -1, false},
        {INT_MIN, 1, -1, false},
        {0, INT_MIN, 1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.a) + ", " + std::to_string(c.b));
        if (c.exact) {
            EXPECT_EQ(sorted_order(c.a, c.b), c.expected);
        } else {
            EXPECT_EQ(sign(sorted_order(c.a, c.b)), c.expected);
        }
        EXPECT_EQ(sign(reverse_order(c.a, c.b)), -sign(c.expected));
    }
}

TEST(FnsortOrders, StrangeOrder)
{
    struct Case {
        int a, b, expected;
    };
    const Case cases[] = {
        {7, 0, 0},  {0, 7, 0}, {0, 0, 0},        {7, 3, 1},        {-7, 3, -1},
        {7, -3, 1}, {6, 3, 0}, {INT_MIN, -1, 0}, {INT_MIN, 3, -2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.a) + ", " + std::to_string(c.b));
        EXPECT_EQ(strange_order(c.a, c.b), c.expected);
    }
}

// atoi's reading, with values beyond the int range clamped; errno stays.
TEST(FnsortReadNumber, ReadsLikeAtoiAndClamps)
{
    struct Case {
        const char *text;
        int expected;
    };
    const Case cases[] = {
        {"42", 42},
        {"-17", -17},
        {"+5", 5},
        {"  8", 8},
        {"12abc", 12},
        {"abc", 0},
        {"", 0},
        {"-", 0},
        {"0x1A", 0},
        {"3.9", 3},
        {"2147483647", INT_MAX},
        {"2147483648", INT_MAX},
        {"-2147483648", INT_MIN},
        {"-2147483649", INT_MIN},
        {"99999999999999999999999", INT_MAX},
        {"-99999999999999999999999", INT_MIN},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        errno = 0;
        EXPECT_EQ(read_number(c.text), c.expected);
        EXPECT_EQ(errno, 0);
    }
}

TEST(FnsortSorts, BothSortAscendingWithSortedOrder)
{
    struct Case {
        std::vector<int> input, expected;
    };
    const Case cases[] = {
        {{4, 3, 1, 5, 6}, {1, 3, 4, 5, 6}},
        {{3, 1, 3, 2, 1}, {1, 1, 2, 3, 3}},
        {{-5, 10, -20, 0}, {-20, -5, 0, 10}},
        {{2000000000, -2000000000}, {-2000000000, 2000000000}},
        {{INT_MAX, INT_MIN, 0, -1}, {INT_MIN, -1, 0, INT_MAX}},
        {{42}, {42}},
        {{}, {}},
    };
    for (sort s : {bubble_sort, selection_sort}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::PrintToString(c.input));
            EXPECT_EQ(run_sort(s, c.input, sorted_order), c.expected);
            std::vector<int> descending(c.expected.rbegin(), c.expected.rend());
            EXPECT_EQ(run_sort(s, c.input, reverse_order), descending);
        }
    }
}

TEST(FnsortSorts, BubbleSortKeepsTiesInOrder)
{
    EXPECT_EQ(run_sort(bubble_sort, {35, 12, 31, 14, 20, 11}, by_tens),
              (std::vector<int>{12, 14, 11, 20, 35, 31}));
}

TEST(FnsortSorts, SelectionSortTakesTheFirstOfEqualMinima)
{
    // Taking the last of the equal minima would give 12 11 21.
    EXPECT_EQ(run_sort(selection_sort, {21, 11, 12}, by_tens),
              (std::vector<int>{11, 12, 21}));
}

// Bubble sort makes every pass over the whole array, no early exit.
TEST(FnsortSorts, ComparisonCounts)
{
    struct Case {
        sort s;
        int count, expected_calls;
    };
    const Case cases[] = {
        {bubble_sort, 1, 0},    {bubble_sort, 2, 2},    {bubble_sort, 5, 20},
        {selection_sort, 1, 0}, {selection_sort, 2, 1}, {selection_sort, 5, 10},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.count);
        std::vector<int> already_sorted(c.count);
        for (int i = 0; i < c.count; i++)
            already_sorted[i] = i;
        calls = 0;
        run_sort(c.s, already_sorted, counting_order);
        EXPECT_EQ(calls, c.expected_calls);
    }
}

// The numbers line, then the first 25 bytes of the comparator that was
// passed in (not of some other function).
TEST(FnsortTestSort, PrintsNumbersAndTheComparatorsBytes)
{
    int numbers[] = {4, 3, 1, 5, 6};
    for (compare_cb cmp : {sorted_order, reverse_order}) {
        auto [out, err] =
            capture_output([&] { test_sort(bubble_sort, numbers, 5, cmp); });
        std::string expected_numbers =
            cmp == sorted_order ? "1 3 4 5 6 " : "6 5 4 3 1 ";
        EXPECT_EQ(out, expected_numbers + "\n" + dump_of(cmp) + "\n");
        EXPECT_EQ(err, "");
    }
    EXPECT_NE(dump_of(sorted_order), dump_of(reverse_order));
}

// Refused before any sort (bubble_sort would call the null pointer), and
// the message does not pick up an errno left over from earlier output.
TEST(FnsortTestSortDeathTest, RefusesMissingComparator)
{
    int numbers[] = {2, 1};
    EXPECT_EXIT(
        {
            errno = ENOTTY;
            test_sort(bubble_sort, numbers, 2, NULL);
        },
        testing::ExitedWithCode(1), "^" + regex_escape(kRefusal) + "$");
}

// With errno 0 die writes nothing at all; with errno set, perror's line.
TEST(FnsortDieDeathTest, SilentOrWithTheSystemError)
{
    EXPECT_EXIT(
        {
            errno = 0;
            die("USAGE: fnsort 4 3 1 5 6");
        },
        testing::ExitedWithCode(1), "^$");
    EXPECT_EXIT(
        {
            errno = ENOMEM;
            die("Memory error.");
        },
        testing::ExitedWithCode(1),
        "^" + regex_escape(fnsort_texts::kMemoryError) + ": " +
            strerror(ENOMEM) + "\n$");
}

// The whole program: both runs print the same numbers and the same dump,
// then the third run is refused with one line and status 1.
TEST(FnsortProgram, ArgumentListsAUserMightType)
{
    struct Case {
        std::vector<std::string> args;
        std::string numbers;
    };
    const Case cases[] = {
        {{"4", "3", "1", "5", "6"}, "1 3 4 5 6 "},
        {{"3", "1", "3", "2", "1"}, "1 1 2 3 3 "},
        {{"-5", "10", "-20", "0"}, "-20 -5 0 10 "},
        {{"abc", "7", "12abc", "-x", "2"}, "0 0 2 7 12 "},
        {{"42"}, "42 "},
        {{"2000000000", "-2000000000"}, "-2000000000 2000000000 "},
        {{"99999999999", "-99999999999", "0"}, "-2147483648 0 2147483647 "},
        {{" 8", "+3", ""}, "0 3 8 "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        ProgramResult result = run_program(build_path("fnsort"), c.args);
        EXPECT_TRUE(result.exited);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, kRefusal);
        std::vector<std::string> lines = split_lines(result.out);
        ASSERT_EQ(lines.size(), 4u) << result.out;
        EXPECT_EQ(lines[0], c.numbers);
        EXPECT_EQ(lines[2], c.numbers);
        EXPECT_TRUE(std::regex_match(lines[1], kDumpLine)) << lines[1];
        EXPECT_EQ(lines[3], lines[1]);
    }
}

// errno is 0 at start-up, so die's usage message is not written.
TEST(FnsortProgram, NoArgumentsExitsSilently)
{
    ProgramResult result = run_program(build_path("fnsort"));
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
}

// Standard output and standard error on one pipe: what the runs printed
// comes before the message that ends the program, from the refusal and from
// die alike.  With standard output closed, the failing flush does not
// change the error die reports.
TEST(FnsortProgram, MessageComesAfterTheOutput)
{
    const std::string normal = build_path("fnsort");
    const std::string failalloc =
        std::string(VESK_TEST_DIR) + "/fnsort_failalloc";
    const std::string memory_error = std::string(fnsort_texts::kMemoryError) +
                                     ": " + strerror(ENOMEM) + "\n";
    struct Case {
        std::string program, redirect, fail_alloc;
        int lines_before; // result lines printed before the message
        std::string message;
        std::string err; // standard error when it is not on the pipe
    };
    const Case cases[] = {
        {normal, "2>&1", "", 4, kRefusal, ""},
        // The third allocation is the second sort's copy.
        {failalloc, "2>&1", "3", 2, memory_error, ""},
        {failalloc, ">&-", "3", 0, "", memory_error},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.program + " " + c.redirect);
        RunOptions options;
        options.args = {"-c", "exec \"$0\" 4 3 1 5 6 " + c.redirect, c.program};
        if (!c.fail_alloc.empty())
            options.env = {"VESK_FAIL_ALLOC=" + c.fail_alloc};
        ProgramResult result = run_program("/bin/sh", options);
        EXPECT_TRUE(result.exited);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, c.err);
        std::vector<std::string> lines = split_lines(result.out);
        ASSERT_EQ(lines.size(),
                  (size_t)c.lines_before + (c.message.empty() ? 0 : 1))
            << result.out;
        for (int i = 0; i < c.lines_before; i += 2) {
            EXPECT_EQ(lines[i], "1 3 4 5 6 ");
            EXPECT_TRUE(std::regex_match(lines[i + 1], kDumpLine))
                << lines[i + 1];
        }
        if (!c.message.empty()) {
            EXPECT_EQ(lines.back() + "\n", c.message);
        }
    }
}

TEST(FnsortProgram, ManyArguments)
{
    std::mt19937 random(6);
    std::uniform_int_distribution<int> any_int(INT_MIN, INT_MAX);
    std::vector<std::string> args;
    std::vector<int> values;
    for (int i = 0; i < 3000; i++) {
        values.push_back(i % 10 == 0 ? i % 7 : any_int(random)); // some ties
        args.push_back(std::to_string(values.back()));
    }
    std::sort(values.begin(), values.end());
    std::string expected;
    for (int value : values)
        expected += std::to_string(value) + " ";

    ProgramResult result = run_program(build_path("fnsort"), args);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, kRefusal);
    std::vector<std::string> lines = split_lines(result.out);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], expected);
    EXPECT_EQ(lines[2], expected);
}

// Each of the three allocations failing in turn: main's, then each sort's.
// The report names the system error; what was printed before stays.
TEST(FnsortProgram, AllocationFailureDiesWithMemoryError)
{
    const std::string report = std::string(fnsort_texts::kMemoryError) + ": " +
                               strerror(ENOMEM) + "\n";
    const std::string path = std::string(VESK_TEST_DIR) + "/fnsort_failalloc";
    ProgramResult full = run_program(path, {"4", "3", "1"});
    ASSERT_EQ(full.err, kRefusal) << "the shim must be disarmed by default";
    std::vector<std::string> lines = split_lines(full.out);
    ASSERT_EQ(lines.size(), 4u);

    for (int k = 1; k <= 3; k++) {
        SCOPED_TRACE(k);
        RunOptions options;
        options.args = {"4", "3", "1"};
        options.env = {"VESK_FAIL_ALLOC=" + std::to_string(k)};
        ProgramResult result = run_program(path, options);
        EXPECT_TRUE(result.exited);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, report);
        EXPECT_EQ(result.out, k == 3 ? lines[0] + "\n" + lines[1] + "\n" : "");
    }
}
