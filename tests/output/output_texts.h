// SPDX-License-Identifier: MIT
// output_texts.h - every line the checks of the person_records and
// vowel_scan exercises expect, in one table per exercise (namespace
// NAME_texts for the exercise NAME).  The checks take their expected texts
// from here, and tests/practise/texts_run checks that each stands, word for
// word, in the reading material the exercise's README sends the learner to
// (or in its starting file).  A text with a printf conversion is a format
// (text_table.h fills it in).
#pragma once

#include <string>

#include "text_table.h"

namespace person_records_texts {

// The four lines of Person_print.
inline constexpr char kNameLine[] = "Name: %s";
inline constexpr char kAgeLine[] = "\tAge: %d";
inline constexpr char kHeightLine[] = "\tHeight: %d";
inline constexpr char kWeightLine[] = "\tWeight: %d";

// The record as Person_print prints it.
inline std::string record(const std::string &name, int age, int height,
                          int weight)
{
    using vesk_test::filled;
    return filled(kNameLine, {name}) + "\n" +
           filled(kAgeLine, {std::to_string(age)}) + "\n" +
           filled(kHeightLine, {std::to_string(height)}) + "\n" +
           filled(kWeightLine, {std::to_string(weight)}) + "\n";
}

} // namespace person_records_texts

namespace vowel_scan_texts {

inline constexpr char kUsage[] = "ERROR: You need one argument.";
inline constexpr char kVowel[] = "%d: '%c'";
inline constexpr char kNotAVowel[] = "%d: %c is not a vowel";

// The line of the byte at index i: a vowel (upper case) or another byte.
inline std::string vowel(int i, const std::string &upper)
{
    return vesk_test::filled(kVowel, {std::to_string(i), upper}) + "\n";
}
inline std::string not_a_vowel(int i, const std::string &byte)
{
    return vesk_test::filled(kNotAVowel, {std::to_string(i), byte}) + "\n";
}

} // namespace vowel_scan_texts
