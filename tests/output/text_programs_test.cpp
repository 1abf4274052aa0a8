// SPDX-License-Identifier: MIT
// person_records, greetings and vowel_scan run as built: whole standard
// output, empty standard error, exit status.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "run_program.h"

using vesk_test::build_path;
using vesk_test::ProgramResult;
using vesk_test::run_program;

TEST(PersonRecords, PrintsBothRecordsBeforeAndAfterTheChanges)
{
    ProgramResult result = run_program(build_path("person_records"));
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out,
              "Name: Ned Lorn\n\tAge: 32\n\tHeight: 64\n\tWeight: 140\n"
              "Name: Hugo Marten\n\tAge: 20\n\tHeight: 72\n\tWeight: 180\n"
              "Name: Ned Lorn\n\tAge: 52\n\tHeight: 62\n\tWeight: 180\n"
              "Name: Hugo Marten\n\tAge: 40\n\tHeight: 72\n\tWeight: 200\n");
}

TEST(Greetings, PrintsTheGreetingText)
{
    ProgramResult result =
        run_program(build_path("greetings"), {"ignored", "arguments"});
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(
        result.out,
        "You are 100 mes away.\nGood morning!\nGood afternoon!\nGood night!\n"
        "Good evening!\nIt's time for dinner!\n");
}

struct VowelCase {
    const char *what;
    std::string word;
    std::string out;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const VowelCase &c, std::ostream *os)
{
    *os << c.what;
}

class VowelScan : public ::testing::TestWithParam<VowelCase> {};

TEST_P(VowelScan, ClassifiesEveryByte)
{
    const VowelCase &c = GetParam();
    ProgramResult result = run_program(build_path("vowel_scan"), {c.word});
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, c.out);
}

INSTANTIATE_TEST_SUITE_P(
    Words, VowelScan,
    ::testing::Values(
        // Y at 0 and y at 2 are both skipped; only the a is reported.
        VowelCase{"Yay", "Yay", "1: 'A'\n"},
        VowelCase{"YAtIndexThreeAndLater", "dryly",
                  "0: d is not a vowel\n1: r is not a vowel\n"
                  "3: l is not a vowel\n4: 'Y'\n"},
        VowelCase{
            "BothCases", "AaEeIiOoUuYy",
            "0: 'A'\n1: 'A'\n2: 'E'\n3: 'E'\n4: 'I'\n5: 'I'\n6: 'O'\n7: 'O'\n"
            "8: 'U'\n9: 'U'\n10: 'Y'\n11: 'Y'\n"},
        VowelCase{"Empty", "", ""},
        VowelCase{"Space", "a b",
                  "0: 'A'\n1:   is not a vowel\n2: b is not a vowel\n"},
        VowelCase{
            "DigitsAndPunctuation", "7%!",
            "0: 7 is not a vowel\n1: % is not a vowel\n2: ! is not a vowel\n"},
        // U+00E9 is two bytes in UTF-8: one line for each, the raw byte shown.
        VowelCase{"MultiByte", "\xC3\xA9o",
                  "0: \xC3 is not a vowel\n1: \xA9 is not a vowel\n2: 'O'\n"}),
    [](const ::testing::TestParamInfo<VowelCase> &info) {
        return std::string(info.param.what);
    });

TEST(VowelScanUsage, NeedsExactlyOneArgument)
{
    const std::vector<std::vector<std::string>> wrong = {{}, {"one", "two"}};
    for (const auto &args : wrong) {
        ProgramResult result = run_program(build_path("vowel_scan"), args);
        EXPECT_TRUE(result.exited);
        EXPECT_EQ(result.status, 1) << args.size() << " arguments";
        EXPECT_EQ(result.out, "ERROR: You need one argument.\n")
            << args.size() << " arguments";
        EXPECT_EQ(result.err, "") << args.size() << " arguments";
    }
}
