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
#                otherwise "CHECK: passed".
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
