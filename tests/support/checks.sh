# SPDX-License-Identifier: MIT
# shellcheck shell=sh
# What the shell tests of tests/ share; sourced, POSIX sh.
#
# The test sets CHECK (its name in the messages) and sources this file,
# which gives it:
#   $tmp         a fresh directory, removed when the test exits;
#   fail TEXT    a "FAIL: TEXT" line on standard error, counted; the test
#                goes on;
#   stop TEXT    the same, and the test ends there with status 1 (for a
#                step the later ones need);
#   checks_done  the verdict: status 1 and the count after any failure,
#                otherwise "CHECK: passed";
#   run_and_compare EXPECTED_FILE COMMAND...
#                COMMAND exits 0, writes nothing on standard error and
#                prints what EXPECTED_FILE holds, or the test stops;
#   quiet LOG WHAT COMMAND...
#                COMMAND with its output in LOG, shown when it fails, and
#                the test stops with WHAT;
#   compiler_setups
#                the compilers and standards the public headers promise,
#                a line "COMPILER LANGUAGE STANDARD" each.
tmp=$(mktemp -d "${TMPDIR:-/tmp}/vesk-check.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

stop() {
    fail "$@"
    checks_done
}

checks_done() {
    if [ "$failures" -ne 0 ]; then
        echo "$CHECK: $failures failure(s)" >&2
        exit 1
    fi
    echo "$CHECK: passed"
}

# run_and_compare EXPECTED_FILE COMMAND...: runs COMMAND, compares its
# standard output with the file and wants exit status 0 and nothing on
# standard error; the test stops otherwise.
run_and_compare() {
    expected=$1
    shift
    status=0
    "$@" >"$tmp/out" 2>"$tmp/err" || status=$?
    [ "$status" -eq 0 ] || { cat "$tmp/err" >&2; stop "$* exited with $status"; }
    [ ! -s "$tmp/err" ] || { cat "$tmp/err" >&2; stop "$* wrote to stderr"; }
    diff -u "$expected" "$tmp/out" || stop "$* printed other output"
    echo "ok: $*"
}

# quiet LOG WHAT COMMAND...: runs COMMAND with its output in LOG; when it
# fails, shows the log and stops the test with WHAT.
quiet() {
    log=$1
    what=$2
    shift 2
    "$@" >"$log" 2>&1 || { cat "$log" >&2; stop "$what"; }
}

# compiler_setups: every compiler and standard the public headers are
# written for (C99 to C2x, C++11 to C++20, gcc and clang), one per line as
# COMPILER LANGUAGE STANDARD.
compiler_setups() {
    for compiler in gcc clang; do
        printf "$compiler c %s\n" c99 c11 c17 c2x
    done
    for compiler in g++ clang++; do
        printf "$compiler c++ %s\n" c++11 c++14 c++17 c++20
    done
}
