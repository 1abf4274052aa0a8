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
#                prints what EXPECTED_FILE holds, or the test stops.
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
