#!/bin/sh
# SPDX-License-Identifier: MIT
# scripts_test.sh SOURCE_DIR MODE: the project's scripts as commands.
#
#   cli       every script: -h/--help prints its usage on standard output
#             and exits 0 before doing anything; an unknown option gets one
#             line naming it on standard error, the usage, exit 2; the
#             scripts that take a directory refuse a missing one with exit 2
#             and do not create it.
#   progress  scripts/lib/cmake_build.py on the output of a stand-in cmake:
#             a line every few percent off a terminal, one rewritten line on
#             a terminal, the compiler's error and a failure on a failed
#             build, warnings shown after a good one.
#   tour      scripts/tour on a tree where the build made nothing: every
#             missing program is a failure, not a skipped run.
#
# "Before doing anything" is watched through stand-ins for every tool the
# scripts drive (cmake, ctest, valgrind, apt-get, ...), put first on PATH:
# each notes its call in a log, which must stay empty.
set -eu
src=$1
mode=$2
tmp=$(mktemp -d "${TMPDIR:-/tmp}/vesk-scripts.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

mkdir "$tmp/bin"
for tool in cmake ctest valgrind apt-get dpkg-query sudo doxygen clang-tidy cppcheck clang-format; do
    printf '#!/bin/sh\necho "%s $*" >>"%s/called"\n' "$tool" "$tmp" >"$tmp/bin/$tool"
    chmod +x "$tmp/bin/$tool"
done
PATH=$tmp/bin:$PATH
export PATH

# run SCRIPT ARGS...: runs it from a directory of its own; status in $status,
# streams in $tmp/out and $tmp/err.
run() {
    rm -f "$tmp/called"
    status=0
    (cd "$tmp" && "$src/$@") >"$tmp/out" 2>"$tmp/err" </dev/null || status=$?
}

nothing_done() {
    if [ -s "$tmp/called" ]; then
        fail "$1 ran tools: $(tr '\n' ';' <"$tmp/called")"
    fi
}

# refused SCRIPT EXPECTED_FIRST_LINE ARGS...: exit 2, the line first on
# standard error, then the usage; nothing on standard output, nothing done.
refused() {
    script=$1 line=$2
    shift 2
    run "$script" "$@"
    [ "$status" -eq 2 ] || fail "$script $*: exit status $status, expected 2"
    [ ! -s "$tmp/out" ] || fail "$script $*: wrote to standard output"
    first=$(head -n 1 "$tmp/err")
    [ "$first" = "$line" ] || fail "$script $*: first line on standard error: '$first', expected '$line'"
    grep -q "^Usage: $script" "$tmp/err" || fail "$script $*: no usage on standard error"
    nothing_done "$script $*"
}

case $mode in
cli)
    scripts="scripts/build scripts/test scripts/setup scripts/tour scripts/lint scripts/capture-docs
             scripts/lib/cmake_build.py bench/run tests/fuzz/run_fuzzers .ci/run
             scripts/practise scripts/draw-learning-path scripts/coverage"
    for script in $scripts; do
        for help in -h --help; do
            run "$script" "$help"
            [ "$status" -eq 0 ] || fail "$script $help: exit status $status"
            [ ! -s "$tmp/err" ] || fail "$script $help: wrote to standard error: $(head -n 1 "$tmp/err")"
            head -n 1 "$tmp/out" | grep -q "^Usage: $script" \
                || fail "$script $help: standard output does not start with 'Usage: $script'"
            for section in Options: Example:; do
                grep -q "^$section" "$tmp/out" || fail "$script $help: no '$section' in the usage"
            done
            nothing_done "$script $help"
        done
        refused "$script" "$script: unknown option: --no-such-option" --no-such-option
    done

    # Help wins wherever it stands; a known option before it is not acted on.
    run scripts/tour --memcheck --help
    [ "$status" -eq 0 ] || fail "scripts/tour --memcheck --help: exit status $status"
    nothing_done "scripts/tour --memcheck --help"
    run scripts/build -DVESK_SANITIZE=ON --help
    [ "$status" -eq 0 ] || fail "scripts/build -D... --help: exit status $status"
    nothing_done "scripts/build -D... --help"

    # A directory argument that does not exist is refused and not created.
    missing=$tmp/no/such/dir
    for script in scripts/tour scripts/lint scripts/capture-docs scripts/lib/cmake_build.py \
        tests/fuzz/run_fuzzers scripts/draw-learning-path; do
        refused "$script" "$script: no such directory: $missing" "$missing"
        [ ! -e "$tmp/no" ] || fail "$script created $missing"
    done
    refused scripts/capture-docs "scripts/capture-docs: no such directory: $missing" --check "$missing"
    # A directory that is no build tree is refused as well.
    mkdir "$tmp/empty"
    refused scripts/lint "scripts/lint: $tmp/empty is not a configured build tree (no CMakeCache.txt)" "$tmp/empty"

    # Further wrong arguments.
    refused scripts/setup "scripts/setup: unexpected argument: now" now
    refused scripts/tour "scripts/tour: unexpected argument: two" one two
    refused tests/fuzz/run_fuzzers "tests/fuzz/run_fuzzers: SECONDS must be a whole number above 0: 0" build-fuzz 0
    refused tests/fuzz/run_fuzzers "tests/fuzz/run_fuzzers: no fuzz target named lists" build-fuzz 5 lists
    refused scripts/capture-docs "scripts/capture-docs: --list takes no other argument" --list --check

    # A reader that has gone away (| true ends before the listing is
    # written) ends the command quietly, without a traceback.
    (cd "$tmp" && "$src/scripts/practise" --practice-dir "$tmp/practice" list 2>"$tmp/err" | true)
    [ ! -s "$tmp/err" ] || fail "scripts/practise list | true: $(head -n 3 "$tmp/err")"
    ;;

progress)
    tree=$tmp/tree
    mkdir "$tree"
    : >"$tree/CMakeCache.txt"
    # The stand-in cmake prints a make-style build of 34 steps, then
    # whatever $FAKE_TAIL holds, and exits with $FAKE_STATUS.
    cat >"$tmp/bin/cmake" <<'FAKE'
#!/bin/sh
i=0
while [ $i -le 99 ]; do
    printf '[%3d%%] Building CXX object src/CMakeFiles/vesk.dir/step%d.cpp.o\n' $i $i
    i=$((i + 3))
done
printf '%b' "$FAKE_TAIL"
exit $FAKE_STATUS
FAKE
    builder=$src/scripts/lib/cmake_build.py

    FAKE_TAIL='src/vesk/x.cpp:3:1: error: expected declaration\ngmake[2]: *** [x.o] Error 1\n' FAKE_STATUS=2 \
        python3 "$builder" --as demo "$tree" >"$tmp/out" 2>"$tmp/err" && status=0 || status=$?
    [ "$status" -eq 1 ] || fail "failed build: exit status $status, expected 1"
    grep -q '^src/vesk/x.cpp:3:1: error: expected declaration$' "$tmp/err" \
        || fail "failed build: the compiler's error is not shown"
    grep -q "^demo: the build in $tree failed" "$tmp/err" || fail "failed build: no closing line"
    shown=$(grep -c '^\[ *[0-9]*%\] Building' "$tmp/out" || true)
    [ "$shown" -ge 8 ] && [ "$shown" -le 12 ] \
        || fail "off a terminal: $shown progress lines of 34, expected one per 10 percent"
    if grep -v '^\[ *[0-9]*%\] Building' "$tmp/out" | grep -q .; then
        fail "off a terminal: more than progress on standard output: $(cat "$tmp/out")"
    fi
    # The percentages shown only grow.
    grep -o '^\[ *[0-9]*' "$tmp/out" | tr -d '[ ' | sort -n -c 2>/dev/null \
        || fail "off a terminal: the percentages shown do not grow"

    FAKE_TAIL='src/vesk/y.cpp:9:5: warning: unused variable\n' FAKE_STATUS=0 \
        python3 "$builder" --as demo "$tree" >"$tmp/out" 2>"$tmp/err" && status=0 || status=$?
    [ "$status" -eq 0 ] || fail "good build: exit status $status"
    grep -q 'warning: unused variable' "$tmp/out" || fail "good build: the warning is not shown"
    [ ! -s "$tmp/err" ] || fail "good build: wrote to standard error"

    # On a terminal: each step rewrites one line, and the line is cleared
    # at the end.
    FAKE_TAIL='' FAKE_STATUS=0 script -qec "python3 '$builder' --as demo '$tree'" "$tmp/typescript" >/dev/null
    rewrites=$(tr '\r' '\n' <"$tmp/typescript" | grep -c '^.\[K\[ *[0-9]*%\] Building' || true)
    [ "$rewrites" -eq 34 ] || fail "on a terminal: $rewrites rewritten lines, expected 34"
    if grep -q "$(printf '%%\\] Building[^\r]*$')" "$tmp/typescript"; then
        fail "on a terminal: a progress line ends a line instead of being rewritten"
    fi
    ;;

tour)
    # A configured tree in which the build makes nothing.
    tree=$tmp/tree
    mkdir "$tree"
    : >"$tree/CMakeCache.txt"
    status=0
    "$src/scripts/tour" "$tree" >"$tmp/out" 2>"$tmp/err" </dev/null || status=$?
    [ "$status" -eq 1 ] || fail "tour without programs: exit status $status, expected 1"
    head -n 1 "$tmp/out" | grep -q '^tour: building the programs of the tour' \
        || fail "tour: does not start by saying what it does"
    grep -q "^tour: darray_check: $tree/darray_check is missing after the build$" "$tmp/err" \
        || fail "tour: a missing darray_check is not reported"
    grep -q "^tour: hello_sim: $tree/hello_sim is missing after the build$" "$tmp/err" \
        || fail "tour: a missing hello_sim is not reported"
    runs=$(python3 -c 'import json,sys; print(sum("tour" in r["in"] for r in json.load(open(sys.argv[1]))["runs"]))' \
        "$src/programs/runs.json")
    grep -q "^tour: $runs program(s) did not end as expected$" "$tmp/err" \
        || fail "tour: the closing count does not name all $runs runs: $(tail -n 1 "$tmp/err")"
    grep -q 'every program ran as expected' "$tmp/out" && fail "tour: claims success"
    grep -q "cmake --build $tree -j [0-9]* --target tour" "$tmp/called" \
        || fail "tour: did not build the target tour: $(cat "$tmp/called" 2>/dev/null)"
    ;;

*)
    echo "scripts_test.sh: unknown mode $mode" >&2
    exit 2
    ;;
esac

if [ "$failures" -ne 0 ]; then
    echo "scripts_test ($mode): $failures failure(s)" >&2
    exit 1
fi
echo "scripts_test ($mode): passed"
