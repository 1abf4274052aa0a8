// SPDX-License-Identifier: MIT
// console_texts.h - every line, prompt and message the checks of the
// console exercises expect, in one table per exercise (namespace NAME_texts
// for the exercise NAME).  The checks take their expected texts from here,
// and tests/practise/texts_run checks that each stands, word for word, in
// the reading material the exercise's README sends the learner to (or in
// its starting file).  A text with a printf conversion is a format
// (text_table.h fills it in).
#pragma once

#include "text_table.h"

namespace file_roundtrip_texts {

// What the first phase writes and echoes, and the name the second reads.
inline constexpr char kGreeting[] = "Hello, world!";
inline constexpr char kName[] = "Tesrin Pell";
inline constexpr char kEndOfFile[] = "End of file is reached successfully";
inline constexpr char kNameLine[] = "name:%s";
// The perror prefixes.
inline constexpr char kOpenFailed[] = "File opening failed";
inline constexpr char kWriteFailed[] = "File writing failed";

} // namespace file_roundtrip_texts

namespace eyes_texts {

// The prompts, in the order the questionnaire asks.
inline constexpr char kFirstNamePrompt[] = "What's your First Name? ";
inline constexpr char kLastNamePrompt[] = "What's your Last Name? ";
inline constexpr char kAgePrompt[] = "How old are you? ";
inline constexpr char kMenuHeading[] = "What color are your eyes:";
inline constexpr char kMenuItem[] = "%d %s";
inline constexpr char kMenuPrompt[] = "> ";
inline constexpr char kIncomePrompt[] = "How much do you make an hour? ";
// The record.
inline constexpr char kResults[] = "----- RESULTS -----";
inline constexpr char kFirstNameLine[] = "First Name: %s";
inline constexpr char kLastNameLine[] = "Last Name: %s";
inline constexpr char kAgeLine[] = "Age: %d";
inline constexpr char kEyesLine[] = "Eyes: %s";
inline constexpr char kIncomeLine[] = "Income: %f";
// The reports of a failed read or a refused answer.
inline constexpr char kNotAnOption[] = "Do it right, that's not an option.";
inline constexpr char kFirstNameFailed[] = "Failed to read first name.";
inline constexpr char kLastNameFailed[] = "Failed to read last name.";
inline constexpr char kAgeFailed[] = "Failed to read age.";
inline constexpr char kEyesFailed[] = "Failed to read eyes.";
inline constexpr char kIncomeFailed[] = "Failed to read income.";

} // namespace eyes_texts

namespace read_scan_texts {

// The reader's announcement of every number it reads, and its reports.
inline constexpr char kHelloInt[] = "hello_int";
inline constexpr char kInputError[] = "Input error.";
inline constexpr char kStringFailed[] = "Failed to read string.";
inline constexpr char kNumberFailed[] = "Failed to read number.";
inline constexpr char kInputNumber[] = "Input number: %s";
inline constexpr char kLongFailed[] = "Failed to read long.";
inline constexpr char kInvalidFormat[] = "Invalid format.";
inline constexpr char kEndedWithPercent[] = "Invalid format, you ended with %.";
inline constexpr char kInvalidMaximum[] = "Invalid maximum length: %d";
inline constexpr char kOutOfMemory[] = "Out of memory.";
// The questionnaire's own reports, one for each answer.
inline constexpr char kFirstNameFailed[] = "Failed first name.";
inline constexpr char kInitialFailed[] = "Failed initial.";
inline constexpr char kLastNameFailed[] = "Failed last name.";
inline constexpr char kAgeFailed[] = "Failed to read age.";

} // namespace read_scan_texts
