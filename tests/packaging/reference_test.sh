#!/bin/sh
# SPDX-License-Identifier: MIT
# reference_test.sh DOXYFILE SOURCE_DIR: the reference's configuration
# (the Doxyfile that the target docs runs) fails on what a contract comment
# can get wrong.  Each case is a copy of the public headers with one fault
# put in, run through Doxygen with that configuration; the copy as it is
# must pass, so a failure comes from the fault.
set -eu
doxyfile=$1
src=$2
CHECK=reference_test
. "$(dirname "$0")/../support/checks.sh"

# doxygen_on CASE: runs the configuration over $tmp/CASE/*.h; status in
# $status, Doxygen's warnings in $tmp/CASE.log.
doxygen_on() {
    status=0
    {
        cat "$doxyfile"
        echo "INPUT = $tmp/$1"
        echo "OUTPUT_DIRECTORY = $tmp/$1.out"
        echo "STRIP_FROM_PATH = $tmp/$1"
        echo "WARN_LOGFILE ="
    } | doxygen - >"$tmp/$1.log" 2>&1 || status=$?
}

# with_fault CASE SED_SCRIPT HEADER: a copy of the headers with HEADER edited.
with_fault() {
    mkdir "$tmp/$1"
    cp "$src"/src/vesk/diag.h "$src"/src/vesk/darray.h "$src"/src/vesk/list.h "$tmp/$1/"
    sed -i "$2" "$tmp/$1/$3"
    if cmp -s "$src/src/vesk/$3" "$tmp/$1/$3"; then
        fail "$1: the edit changed nothing"
    fi
}

mkdir "$tmp/as_is"
cp "$src"/src/vesk/diag.h "$src"/src/vesk/darray.h "$src"/src/vesk/list.h "$tmp/as_is/"
doxygen_on as_is
if [ "$status" -ne 0 ]; then
    cat "$tmp/as_is.log" >&2
    stop "the headers as they are do not pass"
fi

# case | edit | header | what the warning names
while IFS='|' read -r name edit header names; do
    with_fault "$name" "$edit" "$header"
    doxygen_on "$name"
    if [ "$status" -eq 0 ]; then
        fail "$name: Doxygen passed"
    elif ! grep -q "$names" "$tmp/$name.log"; then
        cat "$tmp/$name.log" >&2
        fail "$name: no warning naming '$names'"
    else
        echo "ok: $name fails: $(grep -m 1 "$names" "$tmp/$name.log")"
    fi
done <<'CASES'
undocumented_function|s/^void DArray_clear(DArray \*array);/&\nint DArray_undocumented(DArray *array);/|darray.h|DArray_undocumented
undocumented_macro|s/^#define DARRAY_DEFAULT_EXPAND_RATE 300/&\n#define DARRAY_UNDOCUMENTED 1/|darray.h|DARRAY_UNDOCUMENTED
undocumented_field|s/^    int count; .*/    int count;/|list.h|count
broken_reference|s/Returns count; a null list/Returns count (see @ref List_nowhere); a null list/|list.h|List_nowhere
CASES

checks_done
