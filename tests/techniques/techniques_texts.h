// SPDX-License-Identifier: MIT
// techniques_texts.h - every message and report the checks of the fnsort,
// copy_loops and safercopy exercises expect, in one table per exercise
// (namespace NAME_texts for the exercise NAME).  The checks take their
// expected texts from here, and tests/practise/texts_run checks that each
// stands, word for word, in the reading material the exercise's README
// sends the learner to (or in its starting file).  A text with a printf
// conversion is a format (text_table.h fills it in).
#pragma once

#include "text_table.h"

namespace fnsort_texts {

inline constexpr char kNoComparator[] = "Cannot sort: no comparator given.";
inline constexpr char kMemoryError[] = "Memory error.";

} // namespace fnsort_texts

namespace copy_loops_texts {

inline constexpr char kMismatch[] = "[%d] %c != %c";

} // namespace copy_loops_texts

namespace safercopy_texts {

inline constexpr char kCopying[] = "Copying '%s':%d to '%s':%d";
inline constexpr char kResult[] = "Result is: '%s':%d";
inline constexpr char kAssertion[] =
    "from != NULL && to != NULL && \"from and to can't be NULL\"";

} // namespace safercopy_texts
