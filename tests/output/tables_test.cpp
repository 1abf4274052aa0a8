// SPDX-License-Identifier: MIT
// The five table programs: each run must write exactly its table to standard
// output, nothing to standard error, and exit 0.  The short tables are
// compared with their listings here, the two long ones with the files in
// expected/, which were reviewed once against the published rows and the
// conversion rules.  Those published rows are checked here as well, so an
// expected file edited by mistake still shows.
//
// signed_table is also compiled into this test, so its row helpers are
// called with other values and its output calls are traced: a table whose
// bytes are right but whose fields were never converted fails.
#include <gtest/gtest.h>

#include <limits.h>
#include <stdio.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "capture.h"
#include "exit_check.h"
#include "format_trace.h"
#include "run_program.h"

// The program's source unit with its main renamed, so that GoogleTest's
// stays the entry point, and its output calls traced.
#define main signed_table_main
#define printf traced_printf
#define fprintf traced_fprintf
#define puts traced_puts
#define fputs traced_fputs
#define putchar traced_putchar
#define putc traced_fputc
#define fputc traced_fputc
#define fwrite traced_fwrite
#include "programs/signed_table.cpp"
#undef fwrite
#undef fputc
#undef putc
#undef putchar
#undef fputs
#undef puts
#undef fprintf
#undef printf
#undef main

using vesk_test::build_path;
using vesk_test::ProgramResult;
using vesk_test::run_program;
using vesk_test::source_path;
using vesk_test::split_lines;

namespace {

// The checked-in expected output tests/output/expected/<name>.out.
std::string expected_output(const std::string &name)
{
    // Binary mode keeps the stored bytes as they are, so the callers' comparison is byte for byte,
    // line endings included.
    std::ifstream in(source_path("tests/output/expected/" + name + ".out"),
                     std::ios::binary);
    // A stream converts to false when the open failed. The check is the non-fatal kind because
    // gtest's ASSERT macros return without a value, which a function returning a string cannot do.
    EXPECT_TRUE(in) << "no expected output for " << name;
    std::ostringstream text;
    // After a failed open this inserts nothing, so the function returns "" and the caller's
    // comparison fails too, beside the message above.
    text << in.rdbuf();
    return text.str();
}

// Runs one table program without arguments and hands back its result even when a check here has
// failed. The caller therefore still compares the output, and one run reports both a bad status
// and a wrong table. The name in each message tells which program was at fault.
ProgramResult run_clean(const std::string &name)
{
    ProgramResult result = run_program(build_path(name));
    EXPECT_TRUE(result.exited) << name << " ended by signal " << result.signal;
    EXPECT_EQ(result.status, 0) << name;
    EXPECT_EQ(result.err, "") << name;
    return result;
}

} // namespace

// The whole output of signed_table.
// clang-format off
const std::string kSignedTable =
    " Signed Printf \n"
    " Name   right   left   zero   right   left\n"
    "      aligned aligned filled minimum minimum whatever\n"
    " Specifier %10d %-10d %-.10d %10.3d %-10.3d %d\n"
    " [        12] [12        ] [0000000012] [       012] [012       ] [12]\n"
    " [2147483647] [2147483647] [2147483647] [2147483647] [2147483647] [2147483647]\n"
    " [       130] [130       ] [0000000130] [       130] [130       ] [130]\n"
    " [        82] [82        ] [0000000082] [       082] [082       ] [82]\n"
    " [      0x82] [0x82      ] [0x0000000082] [     0x082] [0x082     ] [0x82]\n"
    " [       -12] [-12       ] [-0000000012] [      -012] [-012      ] [-12]\n"
    "\n"
    " Specifier %20lld %-20lld %-.20lld\n"
    " [ 9223372036854775807] [9223372036854775807 ] [09223372036854775807]\n"
    " %20.3lld %-20.3lld %lld\n"
    " [ 9223372036854775807] [9223372036854775807 ] [9223372036854775807]\n"
    "\n"
    "Powers of 2: 2^0, 2^2, 2^4, 2^6, 2^8, 2^10\n"
    " [     1] [1     ] [000001] [   001] [001   ] [1]\n"
    " [     4] [4     ] [000004] [   004] [004   ] [4]\n"
    " [    16] [16    ] [000016] [   016] [016   ] [16]\n"
    " [    64] [64    ] [000064] [   064] [064   ] [64]\n"
    " [   256] [256   ] [000256] [   256] [256   ] [256]\n"
    " [  1024] [1024  ] [001024] [  1024] [1024  ] [1024]\n"
    "\n"
    "Powers of 9: 9^1, 9^2, 9^3, 9^4\n"
    " [     9] [9     ] [000009] [   009] [009   ] [9]\n"
    " [    81] [81    ] [000081] [   081] [081   ] [81]\n"
    " [   729] [729   ] [000729] [   729] [729   ] [729]\n"
    " [  6561] [6561  ] [006561] [  6561] [6561  ] [6561]\n"
    " [ 59049] [59049 ] [059049] [ 59049] [59049 ] [59049]\n";
// clang-format on

TEST(SignedTable, PrintsTheWholeTable)
{
    ProgramResult result = run_clean("signed_table");
    EXPECT_EQ(result.out, kSignedTable);
    EXPECT_EQ(split_lines(result.out).size(), 30u);
}

// The row helpers, given values the table does not hold: zero, values
// narrower and wider than each field and than each precision, and both
// extremes, whose sign comes in front of the zeros.
TEST(SignedTable, RowHelpersConvertAnyValue)
{
    const int values[] = {0,       5,         -7,       99999,   -99999,
                          100000,  1234567,   -1234567, INT_MAX, INT_MIN,
                          -999999, 123456789, -12345678};
    for (int value : values) {
        SCOPED_TRACE("value " + std::to_string(value));
        char decimal[200];
        char power[200];
        snprintf(decimal, sizeof decimal,
                 " [%10d] [%-10d] [%-.10d] [%10.3d] [%-10.3d] [%d]\n", value,
                 value, value, value, value, value);
        snprintf(power, sizeof power,
                 " [%6d] [%-6d] [%-.6d] [%6.3d] [%-6.3d] [%d]\n", value, value,
                 value, value, value, value);
        auto decimal_row =
            vesk_test::capture_output([&] { print_decimal_row(value); });
        EXPECT_EQ(decimal_row.first, decimal) << "print_decimal_row";
        auto power_row =
            vesk_test::capture_output([&] { print_power_row(value); });
        EXPECT_EQ(power_row.first, power) << "print_power_row";
    }
}

// main in-process: every byte of the table is written through the C streams,
// and every byte between the brackets (the padding, the zeros, the sign and
// the 0x of the alternate form included) comes from an integer conversion,
// not from text written into the program.
TEST(SignedTable, EveryFieldIsAnIntegerConversion)
{
    vesk_test::format_trace_reset();
    int status = -1;
    auto [out, err] =
        vesk_test::capture_output([&] { status = signed_table_main(); });
    const vesk_test::FormatTrace &trace = vesk_test::format_trace();
    EXPECT_EQ(status, 0);
    EXPECT_EQ(err, "");
    ASSERT_EQ(trace.unparsed, "") << "a format this check cannot follow";
    ASSERT_EQ(out, kSignedTable);
    ASSERT_TRUE(trace.text == out)
        << "only " << trace.text.size() << " of the " << out.size()
        << " bytes of the output were written through the C streams "
           "(printf, puts, putchar, fputs, fwrite, ...): the rest was "
           "written another way";

    for (const vesk_test::Field &field : vesk_test::bracketed_fields(out)) {
        const std::string origin =
            trace.origin.substr(field.start, field.length);
        size_t line_start = out.rfind('\n', field.start);
        line_start = line_start == std::string::npos ? 0 : line_start + 1;
        EXPECT_EQ(origin, std::string(field.length, vesk_test::FROM_INTEGER))
            << "the field [" << out.substr(field.start, field.length)
            << "] of the line \""
            << out.substr(line_start, out.find('\n', line_start) - line_start)
            << "\" is not one integer conversion (L: literal text, S: a "
               "string)";
    }
}

TEST(NegativesTable, PrintsTwoComplementPatternsOfEveryRow)
{
    // The whole file is compared first; the row checks below then hold independently of what the
    // file contains.
    const std::string expected = expected_output("negatives_table");
    ProgramResult result = run_clean("negatives_table");
    EXPECT_EQ(result.out, expected);

    // The rows as published.
    std::vector<std::string> lines = split_lines(result.out);
    // Fatal, because the checks below index up to lines[24] and a shorter vector would be read
    // past its end.
    ASSERT_EQ(lines.size(), 25u);
    // clang-format off
    EXPECT_EQ(lines[1], " -O [           0] [           0] [           0] [           0]");
    // A negative int shows as its value plus 2^32: -1 gives 4294967296 - 1 = 4294967295, which is
    // ffffffff in hexadecimal and eleven octal digits starting with 3, since 32 bits leave only
    // two for the top digit.
    EXPECT_EQ(lines[2], " -1 [ 37777777777] [  4294967295] [    ffffffff] [    FFFFFFFF]");
    EXPECT_EQ(lines[4], " -12 [ 37777777764] [  4294967284] [    fffffff4] [    FFFFFFF4]");
    EXPECT_EQ(lines[5], "");
    // The second block starts here and the row of -n stands at index 6 + n, so -2 is at 8 and -17
    // at 23. Negating integer zero gives zero, hence the plain 0 in every column.
    EXPECT_EQ(lines[6], " -0 [           0] [           0] [           0] [           0]");
    EXPECT_EQ(lines[8], " -2 [ 37777777776] [  4294967294] [    fffffffe] [    FFFFFFFE]");
    EXPECT_EQ(lines[23], " -17 [ 37777777757] [  4294967279] [    ffffffef] [    FFFFFFEF]");
    // clang-format on
    EXPECT_EQ(lines[24], "");
}

TEST(PowersTable, PrintsPowersOfFourAndNineInFourBases)
{
    const std::string expected = expected_output("powers_table");
    ProgramResult result = run_clean("powers_table");
    EXPECT_EQ(result.out, expected);

    std::vector<std::string> lines = split_lines(result.out);
    // Fatal for the same reason as in the table above: the last index used is 40. The row of 4^n
    // stands at index 1 + n and that of 9^n at 35 + n.
    ASSERT_EQ(lines.size(), 41u);
    // 4^0 and 4^16, which exactly fills the octal field, and 4^17, which
    // outgrows it; then the last row and the powers of 9 as published.
    // clang-format off
    EXPECT_EQ(lines[1], " [          01] [           1] [         0x1] [         0X1]");
    EXPECT_EQ(lines[17], " [040000000000] [  4294967296] [ 0x100000000] [ 0X100000000]");
    // A printf width is a minimum and never cuts a number: 4^17 is 2^34, in octal a 2 and eleven
    // zeros, and with the leading 0 that makes 13 characters in a field of 12. The closing bracket
    // just moves right.
    EXPECT_EQ(lines[18], " [0200000000000] [ 17179869184] [ 0x400000000] [ 0X400000000]");
    // 4^31 is 2^62, the last power of four that a signed 64-bit integer holds; the next, 2^64,
    // would not even fit an unsigned one. All four columns outgrow their field here.
    EXPECT_EQ(lines[32], " [0400000000000000000000] [4611686018427387904] "
                         "[0x4000000000000000] [0X4000000000000000]");
    EXPECT_EQ(lines[33], "");
    EXPECT_EQ(lines[36], " [         011] [           9] [         0x9] [         0X9]");
    // The upper-case conversion changes the digits as well as the prefix: 9^5 = 59049 is 0xe6a9 in
    // one column and 0XE6A9 in the next.
    EXPECT_EQ(lines[40], " [     0163251] [       59049] [      0xe6a9] [      0XE6A9]");
    // clang-format on
}

// The address between prefix and suffix in line, or "" when the line has
// another shape or the address is not "0x" and lower-case hexadecimal
// without leading zeros.
static std::string bracketed_address(const std::string &line,
                                     const std::string &prefix,
                                     const std::string &suffix)
{
    // The length test has to come first: it keeps the unsigned subtraction below from wrapping and
    // stops prefix and suffix from sharing characters. Equal lengths are refused too, as they
    // leave no room for an address.
    if (line.size() <= prefix.size() + suffix.size() ||
        line.compare(0, prefix.size(), prefix) != 0 ||
        line.compare(line.size() - suffix.size(), suffix.size(), suffix) != 0) {
        return "";
    }
    std::string address =
        line.substr(prefix.size(), line.size() - prefix.size() - suffix.size());
    // The size test guards address[2]. It also refuses a bare "0x", while "0x0" falls to the
    // leading-zero test, so a null pointer does not pass in that form.
    if (address.size() < 3 || address.compare(0, 2, "0x") != 0 ||
        address[2] == '0' ||
        address.find_first_not_of("0123456789abcdef", 2) != std::string::npos) {
        return "";
    }
    return address;
}

// The address may differ from run to run, so the test checks the shape of the lines and that both
// conversions show the same value, not a fixed text.
TEST(PointerTable, PrintsOneAddressTwoWays)
{
    ProgramResult result = run_clean("pointer_table");
    std::vector<std::string> lines = split_lines(result.out);
    ASSERT_EQ(lines.size(), 5u) << result.out;
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1], "Pointer Output");
    std::string as_pointer = bracketed_address(lines[2], " %p [", "] pointer");
    std::string as_integer =
        bracketed_address(lines[3], " %#lx [", "] using hex");
    // Needed before the comparison: two malformed lines would both yield "" and compare equal.
    EXPECT_NE(as_pointer, "") << lines[2];
    EXPECT_EQ(as_pointer, as_integer);
    EXPECT_EQ(lines[4], "");
    EXPECT_EQ(result.out.back(), '\n');
}

TEST(StringsTable, PrintsTheWholeTable)
{
    // clang-format off
    const std::string expected =
        "String output\n"
        "Specifier Formatted Value\n"
        "%s [Build an orderly tree Z] everything\n"
        "%30s [       Build an orderly tree Z] everything right-aligned, field = 30\n"
        "%.10s [Build an o] truncated to first 10 characters\n"
        "%30.10s [                    Build an o] first 10 chars right-aligned, field=30\n"
        "%-30.10s [Build an o                    ] first 10 chars left-aligned, field=30\n"
        "\n"
        "%*.*s [                    Build an o] use width & precision in argument list\n"
        "\n"
        "Sub-string output\n"
        "%.7s [orderly] 3rd word (using array offset)\n"
        "%.12s [orderly tree] 3rd and 4th words (using pointer arithmetic)\n"
        "\n"
        "Character output\n"
        "%c [C] character\n"
        "%10c [         C] character right-aligned, field=10\n"
        "%-10c [C         ] character left-aligned, field=10\n"
        "\n";
    // clang-format on

    ProgramResult result = run_clean("strings_table");
    EXPECT_EQ(result.out, expected);
    // The blank line at the end counts, as it has a newline of its own.
    EXPECT_EQ(split_lines(result.out).size(), 19u);
}
