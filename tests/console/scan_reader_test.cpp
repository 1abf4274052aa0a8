// SPDX-License-Identifier: MIT
// In-process tests of scan_form's reader (read_scan, read_string,
// read_long) and of its copy of simple_printf, with standard input fed from
// a byte string.
#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "capture.h"
#include "console_support.h"
#include "console_texts.h"
#include "formatter_cases.h"
#include "number_reference.h"
#include "run_program.h"

// The program's own functions (programs/scan_form.cpp, main renamed).
int read_string(char **out_string, int max_buffer);
int read_long(long *out_long);
int read_scan(const char *fmt, ...);
void simple_printf(const char *fmt, ...);

using console_test::is_report_stack;
using console_test::plain;
using vesk_test::filled;
using namespace read_scan_texts;
using console_test::StdinFrom;
using vesk_test::capture_output;
using vesk_test::reference_number;

namespace {

// The report of an empty number line: the line it refused, empty.
const std::string kEmptyNumberLine = filled(kInputNumber, {""});

const char *const SOURCE = "programs/scan_form.cpp";

struct StringCase {
    std::string input;
    int max_buffer;
    int rc;
    const char *value; // nullptr: the first 100 bytes of the input
    long consumed;
    std::vector<std::string> reports;
};

TEST(ReadScan, StringConversionReadsWholeLines)
{
    const std::string long_line(150, 'x');
    const std::vector<StringCase> cases = {
        {"Alice\nSmith\n", 100, 0, "Alice", 6, {}},
        {"\nAlice\n", 100, 0, "", 1, {}},
        {std::string(100, 'n') + "\n", 100, 0, nullptr, 101, {}},
        // Beyond the maximum: the first characters stay, the rest of the line
        // goes, and the next read starts on the next line.
        {long_line + "\nnext\n", 100, 0, nullptr, 151, {}},
        {"abcdef\nxy\n", 3, 0, "abc", 7, {}},
        {"abc\n", 0, 0, "", 4, {}},
        {std::string("Al\0ce\n", 6), 100, 0, "Al", 6, {}},
        // Input ends before the newline, with or without characters read.
        {"Ali", 100, -1, nullptr, 3, {kInputError, kStringFailed}},
        {"", 100, -1, nullptr, 0, {kInputError, kStringFailed}},
        {std::string(150, 'y'),
         100,
         -1,
         nullptr,
         150,
         {kInputError, kStringFailed}},
    };
    for (const StringCase &c : cases) {
        SCOPED_TRACE("input of " + std::to_string(c.input.size()) +
                     " bytes, max " + std::to_string(c.max_buffer));
        char *text = reinterpret_cast<char *>(0x1); // must be overwritten
        int rc = 0;
        long consumed = 0;
        auto [out, err] = capture_output([&] {
            StdinFrom in(c.input);
            rc = read_scan("%s", c.max_buffer, &text);
            consumed = in.consumed();
        });
        EXPECT_EQ(rc, c.rc);
        EXPECT_EQ(consumed, c.consumed);
        EXPECT_EQ(out, "");
        EXPECT_TRUE(is_report_stack(err, SOURCE, plain(c.reports))) << err;
        if (c.rc != 0) {
            EXPECT_EQ(text, nullptr);
            continue;
        }
        ASSERT_NE(text, nullptr);
        std::string expected =
            c.value != nullptr ? c.value : c.input.substr(0, 100);
        EXPECT_EQ(std::string(text), expected);
        // The block holds max_buffer + 1 bytes, zero after the text.
        EXPECT_EQ(text[c.max_buffer], '\0');
        std::free(text);
    }
}

TEST(ReadScan, NumberConversionReadsALineAsAtoiDoes)
{
    struct Case {
        std::string input;
        long value;
    };
    const std::vector<Case> cases = {
        {"42\n", 42},
        {"-7\n", -7},
        {"abc\n", 0},
        {"12abc\n", 12},
        {"  +5 apples\n", 5},
        {"\t-0\n", 0},
        {"2147483647\n", INT_MAX},
        {"-2147483648\n", INT_MIN},
        // Beyond the int range the value saturates.
        {"2147483648\n", INT_MAX},
        {"99999999999999999999999999\n", INT_MAX},
        {"-2147483649\n", INT_MIN},
        {"-99999999999999999999999999\n", INT_MIN},
        {std::string(1000, '9') + "\n", INT_MAX},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.input.substr(0, 40));
        long value = 12345;
        int rc = -2;
        long consumed = 0;
        auto [out, err] = capture_output([&] {
            StdinFrom in(c.input + "rest\n");
            rc = read_scan("%d", &value);
            consumed = in.consumed();
        });
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(consumed, static_cast<long>(c.input.size()));
        EXPECT_EQ(out, kHelloInt);
        EXPECT_EQ(err, "");
    }
}

TEST(ReadScan, NumberConversionFailures)
{
    struct Case {
        std::string input;
        std::vector<std::string> reports;
    };
    const std::vector<Case> cases = {
        {"\n", {kEmptyNumberLine, kLongFailed}},
        {"42", {kInputError, kNumberFailed, kLongFailed}},
        {"", {kInputError, kNumberFailed, kLongFailed}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.input);
        long value = 12345;
        int rc = 0;
        auto [out, err] = capture_output([&] {
            StdinFrom in(c.input);
            rc = read_scan("%d", &value);
        });
        EXPECT_EQ(rc, -1);
        // "hello_int" is written whatever the read gave.
        EXPECT_EQ(out, kHelloInt);
        EXPECT_TRUE(is_report_stack(err, SOURCE, plain(c.reports))) << err;
    }
}

TEST(ReadScan, EmptyNumberLineStillSetsZero)
{
    long value = 12345;
    capture_output([&] {
        StdinFrom in("\n");
        EXPECT_EQ(read_long(&value), -1);
    });
    EXPECT_EQ(value, 0);
}

TEST(ReadScan, CharacterConversionTakesAnyCharacter)
{
    struct Case {
        std::string input;
        char value;
        std::string next_line; // what a following "%s" reads
    };
    const std::vector<Case> cases = {
        {"A\nSmith\n", 'A', "Smith"},
        // 'B' goes to the format's newline; the newline is left behind.
        {"AB\nSmith\n", 'A', ""},
        // Enter alone: the newline is the character, and the format's newline
        // eats the first letter of the next line.
        {"\nSmith\n", '\n', "mith"},
        {std::string("\0\nx\n", 4), '\0', "x"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.input);
        char value = ' ';
        char *next = nullptr;
        auto [out, err] = capture_output([&] {
            StdinFrom in(c.input);
            EXPECT_EQ(read_scan("%c\n", &value), 0);
            EXPECT_EQ(in.consumed(), 2);
            EXPECT_EQ(read_scan("%s", 100, &next), 0);
        });
        EXPECT_EQ(value, c.value);
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(std::string(next), c.next_line);
        std::free(next);
        EXPECT_EQ(out + err, "");
    }
}

TEST(ReadScan, EndOfInputAfterAnyStepFails)
{
    // The check after each step catches the end of input, the last step's
    // included.
    struct Case {
        const char *fmt;
        std::string input;
    };
    const std::vector<Case> cases = {
        {"%c", ""}, {"%c\n", "A"}, {"ab", "a"}, {"x", ""}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fmt);
        char value = ' ';
        int rc = 0;
        auto [out, err] = capture_output([&] {
            StdinFrom in(c.input);
            rc = std::strchr(c.fmt, '%') != nullptr ? read_scan(c.fmt, &value)
                                                    : read_scan(c.fmt);
        });
        EXPECT_EQ(rc, -1);
        EXPECT_TRUE(is_report_stack(err, SOURCE, plain({kInputError}))) << err;
    }
}

// A read error after a step fails the call just as the end of input does,
// with the system's error text: standard input here is a directory, whose
// reads fail with EISDIR.
TEST(ReadScan, ReadErrorAfterAStepFails)
{
    for (const char *fmt : {"%c", "x"}) {
        SCOPED_TRACE(fmt);
        FILE *directory = std::fopen("/", "r");
        ASSERT_NE(directory, nullptr);
        char value = ' ';
        int rc = 0;
        FILE *saved = stdin;
        auto [out, err] = capture_output([&] {
            stdin = directory;
            rc = std::strchr(fmt, '%') != nullptr ? read_scan(fmt, &value)
                                                  : read_scan(fmt);
            stdin = saved;
        });
        std::fclose(directory);
        EXPECT_EQ(rc, -1);
        EXPECT_TRUE(is_report_stack(err, SOURCE,
                                    {{kInputError, std::strerror(EISDIR)}}))
            << err;
    }
}

TEST(ReadScan, LiteralCharactersConsumeOneCharacterEach)
{
    auto [out, err] = capture_output([&] {
        StdinFrom in("xyz\n");
        EXPECT_EQ(read_scan("ab"), 0);
        EXPECT_EQ(in.consumed(), 2);
        EXPECT_EQ(read_scan(""), 0);
        EXPECT_EQ(in.consumed(), 2);
    });
    EXPECT_EQ(out + err, "");
}

TEST(ReadScan, SeveralConversionsTakeTheirArgumentsInOrder)
{
    char *first = nullptr;
    char initial = ' ';
    char *last = nullptr;
    long age = 0;
    auto [out, err] = capture_output([&] {
        StdinFrom in("Alice\nA\nSmith\n42\n");
        EXPECT_EQ(read_scan("%s%c\n%s%d", 10, &first, &initial, 3, &last, &age),
                  0);
    });
    ASSERT_NE(first, nullptr);
    ASSERT_NE(last, nullptr);
    EXPECT_STREQ(first, "Alice");
    EXPECT_EQ(initial, 'A');
    EXPECT_STREQ(last, "Smi");
    EXPECT_EQ(age, 42);
    EXPECT_EQ(out, kHelloInt);
    EXPECT_EQ(err, "");
    std::free(first);
    std::free(last);
}

TEST(ReadScan, StringsOfEarlierStepsStayWithTheCallerOnFailure)
{
    char *name = nullptr;
    long age = 0;
    capture_output([&] {
        StdinFrom in("Alice\n");
        EXPECT_EQ(read_scan("%s%d", 100, &name, &age), -1);
    });
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name, "Alice");
    std::free(name);
}

TEST(ReadScan, InvalidFormatsConsumeNothingForTheConversion)
{
    struct Case {
        const char *fmt;
        long consumed;
        const char *message;
    };
    const std::vector<Case> cases = {
        {"%%", 0, kInvalidFormat},    {"%x", 0, kInvalidFormat},
        {"%5s", 0, kInvalidFormat},   {"%", 0, kEndedWithPercent},
        {"a%", 1, kEndedWithPercent},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fmt);
        int rc = 0;
        long consumed = -1;
        auto [out, err] = capture_output([&] {
            StdinFrom in("abc\n");
            rc = read_scan(c.fmt);
            consumed = in.consumed();
        });
        EXPECT_EQ(rc, -1);
        EXPECT_EQ(consumed, c.consumed);
        EXPECT_TRUE(is_report_stack(err, SOURCE, plain({c.message}))) << err;
    }
}

TEST(ReadString, NegativeMaximumIsRefused)
{
    char *text = reinterpret_cast<char *>(0x1);
    auto [out, err] = capture_output([&] {
        StdinFrom in("abc\n");
        EXPECT_EQ(read_string(&text, -1), -1);
        EXPECT_EQ(in.consumed(), 0);
    });
    EXPECT_EQ(text, nullptr);
    EXPECT_TRUE(
        is_report_stack(err, SOURCE, plain({filled(kInvalidMaximum, {"-1"})})))
        << err;
}

TEST(ReadString, ReadErrorReportsTheSystemError)
{
    // A stream opened for writing only cannot be read: fgetc fails with
    // EBADF, and the report carries that errno.
    FILE *unreadable = std::fopen("/dev/null", "w");
    ASSERT_NE(unreadable, nullptr);
    char *text = nullptr;
    FILE *saved = stdin;
    auto [out, err] = capture_output([&] {
        stdin = unreadable;
        EXPECT_EQ(read_string(&text, 100), -1);
        stdin = saved;
    });
    std::fclose(unreadable);
    EXPECT_EQ(text, nullptr);
    EXPECT_TRUE(
        is_report_stack(err, SOURCE, {{kInputError, std::strerror(EBADF)}}))
        << err;
}

// simple_printf, scan_form's copy: a character prints between quotes.
TEST(SimplePrintf, ScanFormCopy)
{
    std::vector<console_test::FormatterCase> cases =
        console_test::shared_formatter_cases(simple_printf, "'");
    cases.push_back(
        {"dcffs", [] { simple_printf("dcffs", 3, 'a', 1.999, 42.5, "helloC"); },
         "3\n'a'\n1.999000\n42.500000\nhelloC\n"});
    console_test::expect_formatter_output(cases);
}

// ---- Random input -------------------------------------------------------

// Random bytes, biased towards the ones the reader treats specially.
std::string random_input(std::mt19937 &rng)
{
    static const char special[] = "\n\n\n0123456789-+ \t\0aB%";
    std::uniform_int_distribution<int> length(0, 260);
    std::uniform_int_distribution<int> pick(0, 99);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> special_index(0, sizeof special - 2);
    std::string input;
    int n = length(rng);
    for (int k = 0; k < n; ++k) {
        input += pick(rng) < 60 ? special[special_index(rng)]
                                : static_cast<char>(byte(rng));
    }
    return input;
}

// Feeds random input to each format scan_form uses, and to the whole form,
// checking results against the input (sanitizer builds also check memory).
TEST(ReadScan, RandomInput)
{
    std::mt19937 rng(20240611);
    std::string failure;
    long hello_count = 0;
    auto note = [&](bool ok, const std::string &what,
                    const std::string &input) {
        if (!ok && failure.empty())
            failure = what + " on input of " + std::to_string(input.size()) +
                      " bytes";
    };

    vesk_test::Capture capture;
    for (int round = 0; round < 1500; ++round) {
        const std::string input = random_input(rng);
        const size_t newline = input.find('\n');
        const bool has_line = newline != std::string::npos;
        const std::string line = has_line ? input.substr(0, newline) : input;
        const std::string line_text = line.substr(0, line.find('\0'));

        for (int max_buffer : {100, 5, 0}) {
            StdinFrom in(input);
            char *text = reinterpret_cast<char *>(0x1);
            int rc = read_scan("%s", max_buffer, &text);
            note(rc == (has_line ? 0 : -1), "%s result", input);
            if (rc == 0 && text != nullptr) {
                note(std::string(text) ==
                         line_text.substr(0, static_cast<size_t>(max_buffer)),
                     "%s text", input);
                std::free(text);
            } else {
                note(text == nullptr, "%s pointer after failure", input);
            }
        }
        {
            StdinFrom in(input);
            long value = 99;
            int rc = read_scan("%d", &value);
            ++hello_count;
            bool expect_ok = has_line && !line_text.empty();
            note(rc == (expect_ok ? 0 : -1), "%d result", input);
            if (expect_ok)
                note(value == reference_number(line_text.substr(0, 100)),
                     "%d value", input);
        }
        {
            StdinFrom in(input);
            char c = ' ';
            int rc = read_scan("%c\n", &c);
            // One character for the conversion, one for the format's newline.
            note(rc == (input.size() >= 2 ? 0 : -1), "%c result", input);
            if (rc == 0)
                note(c == input[0], "%c value", input);
        }
        {
            // The whole form on one input, as scan_form calls it.
            StdinFrom in(input);
            char *first = nullptr;
            char initial = ' ';
            char *last = nullptr;
            long age = 0;
            if (read_scan("%s", 100, &first) == 0 &&
                read_scan("%c\n", &initial) == 0 &&
                read_scan("%s", 100, &last) == 0) {
                read_scan("%d", &age);
                ++hello_count;
                note(age >= INT_MIN && age <= INT_MAX, "form age", input);
            }
            std::free(first);
            std::free(last);
        }
    }
    capture.finish();
    ASSERT_EQ(failure, "") << failure;

    // Standard output holds "hello_int" once per number read, nothing else.
    std::string expected_out;
    for (long k = 0; k < hello_count; ++k)
        expected_out += kHelloInt;
    EXPECT_EQ(capture.out(), expected_out);
    // Standard error holds only whole error reports of the reader.
    const std::string prefix = std::string("[ERROR] (") + SOURCE + ":";
    for (const std::string &report : vesk_test::split_lines(capture.err())) {
        ASSERT_EQ(report.compare(0, prefix.size(), prefix), 0) << report;
    }
}

} // namespace
