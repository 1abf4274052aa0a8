#!/bin/sh
# SPDX-License-Identifier: MIT
# diag_compile_test.sh: what the compilers make of calls of the
# diagnostics macros (fixtures/diag_calls.c), in C and C++, with gcc and
# clang, in every standard the headers promise.  A call with a message
# compiles without a warning under -Wall -Wextra -Wpedantic -Werror; one
# with surplus arguments compiles (a warning about them is allowed, as for
# printf); a call without a message is refused even without -Werror.
set -eu
src=${VESK_SOURCE_DIR:?the source root is needed in VESK_SOURCE_DIR}
calls=$src/tests/core/fixtures/diag_calls.c
warnings="-Wall -Wextra -Wpedantic"
CHECK=diag_compile
. "$(dirname "$0")/../support/checks.sh"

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
        fail "$setup: calls with a message do not compile cleanly"
    fi
    if ! compile "$compiler" "$language" "$standard" 2; then
        cat "$tmp/log" >&2
        fail "$setup: calls with surplus arguments do not compile"
    fi
    for case in 3 4 5 6; do
        if compile "$compiler" "$language" "$standard" "$case"; then
            fail "$setup: a call without a message (CALLS=$case) compiles"
        fi
    done
done <<SETUPS
$(compiler_setups)
SETUPS
checks_done
