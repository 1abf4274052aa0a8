// SPDX-License-Identifier: MIT
// person_records, greetings and vowel_scan run as built: whole standard
// output, empty standard error, exit status.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "output_texts.h"
#include "run_program.h"

using person_records_texts::record;
using vesk_test::build_path;
using vesk_test::ProgramResult;
using vesk_test::run_program;
using vowel_scan_texts::not_a_vowel;
using vowel_scan_texts::vowel;

// The output is four records of four lines each. Between the two rounds the first person goes from
// 32, 64, 140 to 52, 62, 180 and the second from 20, 72, 180 to 40, 72, 200; the height of 72 must
// stay.
TEST(PersonRecords, PrintsBothRecordsBeforeAndAfterTheChanges)
{
    ProgramResult result = run_program(build_path("person_records"));
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, record("Ned Lorn", 32, 64, 140) +
                              record("Hugo Marten", 20, 72, 180) +
                              record("Ned Lorn", 52, 62, 180) +
                              record("Hugo Marten", 40, 72, 200));
}

TEST(Greetings, PrintsTheGreetingText)
{
    // The arguments are there to show that the program's output and status do not depend on them.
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

// One run of vowel_scan: the word given as its single argument and the complete standard output
// expected. The label also becomes part of the test's name, so it may hold only letters and digits
// and must be unique in the suite.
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

// The lines of word by the rules of the classification, for a word made
// when the test runs: a program holding the lines of the fixed words ready
// cannot hold these.
std::string classified(const std::string &word)
{
    std::string out;
    for (size_t i = 0; i < word.size(); i++) {
        const unsigned char byte = static_cast<unsigned char>(word[i]);
        const char upper =
            byte < 128 ? static_cast<char>(std::toupper(byte)) : word[i];
        const int index = static_cast<int>(i);
        if (upper == 'Y') {
            out += i > 2 ? vowel(index, "Y") : "";
        } else if (std::string("AEIOU").find(upper) != std::string::npos) {
            out += vowel(index, std::string(1, upper));
        } else {
            out += not_a_vowel(index, std::string(1, word[i]));
        }
    }
    return out;
}

// Every byte but the terminator once, in an order of this run.
std::string every_byte_shuffled()
{
    std::string word;
    for (int byte = 1; byte < 256; byte++) {
        word += static_cast<char>(byte);
    }
    std::mt19937 order(std::random_device{}());
    std::shuffle(word.begin(), word.end(), order);
    return word;
}

const std::string kShuffled = every_byte_shuffled();

TEST_P(VowelScan, ClassifiesEveryByte)
{
    const VowelCase &c = GetParam();
    // The word travels as one element of the argument list, so "a b" stays one argument and its
    // space is reported at index 1. An empty word still counts as an argument: status 0 and no
    // output, unlike a run with none.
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
        VowelCase{"Yay", "Yay", vowel(1, "A")},
        VowelCase{"YAtIndexThreeAndLater", "dryly",
                  not_a_vowel(0, "d") + not_a_vowel(1, "r") +
                      not_a_vowel(3, "l") + vowel(4, "Y")},
        VowelCase{"BothCases", "AaEeIiOoUuYy",
                  vowel(0, "A") + vowel(1, "A") + vowel(2, "E") +
                      vowel(3, "E") + vowel(4, "I") + vowel(5, "I") +
                      vowel(6, "O") + vowel(7, "O") + vowel(8, "U") +
                      vowel(9, "U") + vowel(10, "Y") + vowel(11, "Y")},
        VowelCase{"Empty", "", ""},
        VowelCase{"Space", "a b",
                  vowel(0, "A") + not_a_vowel(1, " ") + not_a_vowel(2, "b")},
        VowelCase{"DigitsAndPunctuation", "7%!",
                  not_a_vowel(0, "7") + not_a_vowel(1, "%") +
                      not_a_vowel(2, "!")},
        // U+00E9 is two bytes in UTF-8: one line for each, the raw byte shown.
        VowelCase{"MultiByte", "\xC3\xA9o",
                  not_a_vowel(0, "\xC3") + not_a_vowel(1, "\xA9") +
                      vowel(2, "O")},
        VowelCase{"EveryByteInARandomOrder", kShuffled, classified(kShuffled)}),
    [](const ::testing::TestParamInfo<VowelCase> &info) {
        return std::string(info.param.what);
    });

TEST(VowelScanUsage, NeedsExactlyOneArgument)
{
    // One argument too few and one too many, the nearest counts on either side of the accepted
    // one.
    const std::vector<std::vector<std::string>> wrong = {{}, {"one", "two"}};
    for (const auto &args : wrong) {
        ProgramResult result = run_program(build_path("vowel_scan"), args);
        EXPECT_TRUE(result.exited);
        EXPECT_EQ(result.status, 1) << args.size() << " arguments";
        // The usage text is expected on standard output, although the status is 1; standard error
        // stays empty.
        EXPECT_EQ(result.out, std::string(vowel_scan_texts::kUsage) + "\n")
            << args.size() << " arguments";
        EXPECT_EQ(result.err, "") << args.size() << " arguments";
    }
}
