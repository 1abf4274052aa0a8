#!/bin/sh
# SPDX-License-Identifier: MIT
# diag_compile_test.sh SOURCE_DIR: what the compilers make of calls of the
# diagnostics macros (fixtures/diag_calls.c), in C and C++, with gcc and
# clang, in every standard the headers promise.  A call with a message
# compiles without a warning under -Wall -Wextra -Wpedantic -Werror; one
# with surplus arguments compiles (a warning about them is allowed, as for
# printf); a call without a message is refused even without -Werror.
set -eu
src=$1
calls=$src/tests/core/fixtures/diag_calls.c
warnings="-Wall -Wextra -Wpedantic"
failures=0
tmp=$(mktemp -d "${TMPDIR:-/tmp}/vesk-diag.XXXXXX")
trap 'rm -rf "$tmp"' EXIT

# compile COMPILER LANGUAGE STANDARD CALLS [FLAG...]: 0 when it compiles.
compile() {
    compiler=$1 language=$2 standard=$3 case=$4
    shift 4
    # shellcheck disable=SC2086 # the warning flags are separate words
    "$compiler" -x "$language" -std="$standard" $warnings "$@" -I "$src/src" \
        -DCALLS="$case" -fsyntax-only "$calls" >"$tmp/log" 2>&1
}

while read -r compiler language standard; do
    setup="$compiler $standard"
    if ! compile "$compiler" "$language" "$standard" 1 -Werror; then
        cat "$tmp/log" >&2
        echo "FAIL: $setup: calls with a message do not compile cleanly" >&2
        failures=$((failures + 1))
    fi
    if ! compile "$compiler" "$language" "$standard" 2; then
        cat "$tmp/log" >&2
        echo "FAIL: $setup: calls with surplus arguments do not compile" >&2
        failures=$((failures + 1))
    fi
    for case in 3 4 5 6; do
        if compile "$compiler" "$language" "$standard" "$case"; then
            echo "FAIL: $setup: a call without a message (CALLS=$case) compiles" >&2
            failures=$((failures + 1))
        fi
    done
done <<MATRIX
gcc c c99
gcc c c11
gcc c c17
gcc c c2x
clang c c99
clang c c11
clang c c17
clang c c2x
g++ c++ c++11
g++ c++ c++14
g++ c++ c++17
g++ c++ c++20
clang++ c++ c++11
clang++ c++ c++14
clang++ c++ c++17
clang++ c++ c++20
MATRIX

if [ "$failures" -ne 0 ]; then
    echo "$failures compile outcomes differ" >&2
    exit 1
fi
echo "ok: 16 setups, every call compiles or is refused as it should"
