// SPDX-License-Identifier: MIT
// sorting_texts.h - every line and report text the checks of the
// list_sorting exercise expect, in one table (namespace NAME_texts for the
// exercise NAME).  The checks take their expected texts from here, and
// tests/practise/texts_run checks that each stands, word for word, in the
// reading material the exercise's README sends the learner to.
#pragma once

namespace list_sorting_texts {

inline constexpr char kInsertNullList[] = "List_insert_sorted: list is NULL!";
inline constexpr char kInsertTooSmall[] =
    "List_insert_sorted: string is too small!";
inline constexpr char kNullArgument[] = "error! list or list1 or list2 is NULL";
inline constexpr char kWorkListFilled[] = "error! list1 or list2 is not empty";
inline constexpr char kTargetFilled[] = "error! list is not empty";
inline constexpr char kTargetIsASource[] = "error! list is list1 or list2";
inline constexpr char kMerge2NullList[] = "merge2 error: a is NULL!";
inline constexpr char kMerge2EmptyList[] =
    "merge2: length of a is zero, return";
inline constexpr char kMerge2NegativeLo[] = "merge2 error: lo is negative!";
inline constexpr char kMerge2NullValue[] = "merge2 error: a value is NULL!";
inline constexpr char kMerge2TooLong[] =
    "merge2 error: a value is longer than 5 characters!";
inline constexpr char kSort2NullValue[] =
    "List_merge_sort2: a value is NULL, list not sorted.";
inline constexpr char kSort2TooLong[] =
    "List_merge_sort2: a value is longer than 5 characters, list not sorted.";
// List_destroy's report of the null work list List_merge_sort could not make.
inline constexpr char kNullWorkList[] = "list is NULL!";
inline constexpr char kOutOfMemory[] = "Out of memory.";

} // namespace list_sorting_texts
