// SPDX-License-Identifier: MIT
// core_texts.h - every message and line the checks of the diag, darray,
// list, minunit and darray_check exercises expect, in one table per
// exercise (namespace NAME_texts for the exercise NAME).  The checks take their expected texts from here, and
// tests/practise/texts_run checks that each stands, word for word, in the
// reading material the exercise's README sends the learner to.  A text with
// a printf conversion is a format: the checks fill it in, and the reading
// material must hold the words around the conversions.
#pragma once

#include "text_table.h"

namespace diag_texts {

// The two report formats (file, line, errno text, message) and the errno
// text of errno 0.
inline constexpr char kErrorReport[] = "[ERROR] (%s:%d: errno: %s) %s";
inline constexpr char kDebugReport[] = "DEBUG %s:%d: %s";
inline constexpr char kNoErrno[] = "None";
inline constexpr char kOutOfMemory[] = "Out of memory.";

} // namespace diag_texts

namespace darray_texts {

inline constexpr char kInitialMax[] = "You must set an initial_max > 0.";
inline constexpr char kPopOfEmpty[] = "Attempt to pop from array.";
inline constexpr char kSetPastMax[] = "darray attempt to set past max";
inline constexpr char kGetPastMax[] = "darray attempt to get past max";
inline constexpr char kNewOfZeroSize[] =
    "Can't use DArray_new on 0 size darrays.";
inline constexpr char kNewsize[] = "The newsize must be > 0.";
inline constexpr char kExpandFailed[] =
    "Failed to expand array to new size: %d";
inline constexpr char kOutOfMemory[] = "Out of memory.";

} // namespace darray_texts

namespace list_texts {

inline constexpr char kNullList[] = "list is NULL!";
inline constexpr char kEmptyPrint[] = "list is empty!";
inline constexpr char kRemoveFromEmpty[] = "List is empty.";
inline constexpr char kRemoveNullNode[] = "node can't be NULL";
inline constexpr char kBrokenFirst[] =
    "Invalid list, somehow got a first that is NULL.";
inline constexpr char kBrokenLast[] =
    "Invalid list, somehow got a next that is NULL.";
inline constexpr char kSplitNull[] = "list is NULL";
inline constexpr char kSplitShort[] = "list length <=1";
inline constexpr char kMergeNull[] = "one or both of the lists are NULL";
inline constexpr char kMergeEmpty[] =
    "one or both of the lists don't have a node";
inline constexpr char kInsertPrevNull[] =
    "List_insert_prev: list or cur or value is NULL!";
inline constexpr char kInsertPrevCalloc[] = "List_insert_prev: calloc failed!";
inline constexpr char kValueFreeNull[] = "List_value_free: list is NULL!";
inline constexpr char kReverseNull[] = "Error! The list is empty.";
inline constexpr char kPrintValue[] = "value [%d] is %s";
inline constexpr char kOutOfMemory[] = "Out of memory.";

} // namespace list_texts

namespace minunit_texts {

// The default form: the program's debug report, the banner, each case's
// debug report, the verdict and the count line.
inline constexpr char kProgramReport[] = "----- RUNNING: %s";
inline constexpr char kBanner[] = "----";
inline constexpr char kRunningWithCount[] = "%d test RUNNING: %s";
inline constexpr char kCaseReport[] = "\n----- %s";
inline constexpr char kPassed[] = "ALL TESTS PASSED";
inline constexpr char kFailed[] = "FAILED: %s";
inline constexpr char kCount[] = "Function tests run: %d.";
// The plugin_check form: its banner line and count line.
inline constexpr char kRunning[] = "RUNNING: %s";
inline constexpr char kPluginCount[] = "Tests  run: %d";

} // namespace minunit_texts

namespace darray_check_texts {

inline constexpr char kMaxBefore[] =
    "array->max is %d before expand and contract";
inline constexpr char kMaxAfter[] = "array->max is %d after contract";
inline constexpr char kResizePassed[] = "test_resize passed!";
inline constexpr char kCreateFailed[] = "DArray_create failed.";
inline constexpr char kNewElementFailed[] = "failed to make a new element";
inline constexpr char kListCreateFailed[] = "List_create failed.";

} // namespace darray_check_texts
