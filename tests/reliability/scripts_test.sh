#!/bin/sh
# SPDX-License-Identifier: MIT
# scripts_test.sh MODE: the project's scripts as commands, those of the
# source tree VESK_SOURCE_DIR (CTest sets it).
#
#   cli       every script: -h/--help prints its usage on standard output
#             and exits 0 before doing anything; an unknown option gets one
#             line naming it on standard error, the usage, exit 2; the
#             scripts that take a directory refuse a missing one with exit 2
#             and do not create it; Ctrl-C ends a Python command with one
#             line and status 130.
#   tour      scripts/tour on a tree where the build made nothing: every
#             missing program is a failure, not a skipped run.
#   cache     scripts/lib/cache on a small cache: the value of an entry
#             whatever its type and its characters, status 1 for a name
#             that is only a prefix or a pattern of one.
#   compare   bench/compare on two small runs: a ratio whose medians are
#             further apart than the tolerance differs and fails the
#             comparison whatever the spreads, one whose medians are close
#             agrees (settled in neither run when both spreads cross 1);
#             and the page's goal verdicts from the rounds (bench/render.py).
#
# "Before doing anything" is watched through stand-ins for every tool the
# scripts drive (cmake, ctest, valgrind, apt-get, ...), put first on PATH:
# each notes its call in a log, which must stay empty.
set -eu
src=${VESK_SOURCE_DIR:?the source root is needed in VESK_SOURCE_DIR}
mode=$1
CHECK="scripts_test ($mode)"
. "$(dirname "$0")/../support/checks.sh"

mkdir "$tmp/bin"
for tool in cmake ctest valgrind apt-get dpkg-query sudo doxygen clang-tidy cppcheck clang-format \
    shellcheck pyflakes3; do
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
    command=$1
    shift
    (cd "$tmp" && "$src/$command" "$@") >"$tmp/out" 2>"$tmp/err" </dev/null || status=$?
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
             scripts/install-hooks scripts/hooks/pre-commit
             scripts/lib/configure scripts/lib/cache bench/run bench/compare bench/render.py bench/practise-recheck
             bench/grade-class tests/fuzz/run_fuzzers .ci/run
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
    for script in scripts/tour scripts/capture-docs \
        tests/fuzz/run_fuzzers scripts/draw-learning-path; do
        refused "$script" "$script: no such directory: $missing" "$missing"
        [ ! -e "$tmp/no" ] || fail "$script created $missing"
    done
    refused scripts/capture-docs "scripts/capture-docs: no such directory: $missing" --check "$missing"
    refused scripts/lib/cache "scripts/lib/cache: no such directory: $missing" "$missing" CMAKE_GENERATOR
    # scripts/lint analyses in its own tree, build-lint/, and takes none.
    refused scripts/lint "scripts/lint: unexpected argument: $missing" "$missing"
    [ ! -e "$tmp/no" ] || fail "scripts/lint created $missing"

    # Further wrong arguments, in the house's words rather than argparse's
    # or getopts' own.
    while IFS='|' read -r script line args; do
        # shellcheck disable=SC2086 # the arguments are meant to split into words
        refused "$script" "$script: $line" $args
    done <<'CASES'
scripts/setup|unexpected argument: now|now
scripts/install-hooks|unexpected argument: now|now
scripts/tour|unexpected argument: two|one two
scripts/tour|--memcheck takes no value: --memcheck=yes|--memcheck=yes
scripts/tour|unknown option: -x|-x
scripts/build|unknown option: -x|-x
scripts/build|-D needs a value|-D
scripts/build|unexpected argument: now|now
scripts/lib/configure|the name of a preset is needed|
scripts/lib/configure|-B needs a value|-B
scripts/lib/cache|a build tree and the name of an entry are needed|.
scripts/coverage|unknown option: --print-all|--print-all
tests/fuzz/run_fuzzers|SECONDS must be a whole number above 0: 0|build-fuzz 0
tests/fuzz/run_fuzzers|no fuzz target named lists|build-fuzz 5 lists
scripts/capture-docs|--list takes no other argument|--list --check
CASES
    # A fuzz target the tree defines is taken: the list is the one
    # tests/fuzz/CMakeLists.txt names (the stand-in cmake builds nothing, so
    # the run then fails on the missing binary, after the argument check).
    run tests/fuzz/run_fuzzers "$tmp" 5 simple_printf
    grep -q "no fuzz target" "$tmp/err" && fail "run_fuzzers: refused simple_printf: $(cat "$tmp/err")"

    # Ctrl-C: one line, status 130, no traceback.  The stand-in cmake
    # holds the tour in its configure step until the signal comes.
    printf '#!/bin/sh\nexec sleep 30\n' >"$tmp/bin/cmake"
    python3 - "$src/scripts/tour" "$tmp/err" <<'PY' || fail "scripts/tour on Ctrl-C: $(cat "$tmp/err")"
import signal, subprocess, sys, time
with open(sys.argv[2], "w") as err:
    tour = subprocess.Popen([sys.argv[1]], stdout=subprocess.DEVNULL, stderr=err)
    time.sleep(1)
    tour.send_signal(signal.SIGINT)
    status = tour.wait(timeout=20)
lines = open(sys.argv[2]).read().splitlines()
sys.exit(0 if status == 130 and lines[-1:] == ["scripts/tour: interrupted"]
         and not any("Traceback" in line for line in lines) else 1)
PY
    printf '#!/bin/sh\necho "cmake $*" >>"%s/called"\n' "$tmp" >"$tmp/bin/cmake"

    # A reader that has gone away (| true ends before the listing is
    # written) ends the command quietly, without a traceback.
    (cd "$tmp" && "$src/scripts/practise" --practice-dir "$tmp/practice" list 2>"$tmp/err" | true)
    [ ! -s "$tmp/err" ] || fail "scripts/practise list | true: $(head -n 3 "$tmp/err")"
    # A full disk gets one line naming the error, and status 1.
    for command in "scripts/practise list" "scripts/tour --help" "scripts/capture-docs --list"; do
        status=0
        # shellcheck disable=SC2086 # the command is meant to split into words
        (cd "$tmp" && "$src"/$command >/dev/full 2>"$tmp/err") || status=$?
        [ "$status" -eq 1 ] || fail "$command >/dev/full: exit status $status, expected 1"
        want="${command%% *}: cannot write standard output: No space left on device"
        [ "$(cat "$tmp/err")" = "$want" ] || fail "$command >/dev/full: standard error: $(head -n 3 "$tmp/err")"
    done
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
    grep -q "cmake --build $tree --target tour" "$tmp/called" \
        || fail "tour: did not build the target tour: $(cat "$tmp/called" 2>/dev/null)"
    ;;

cache)
    tree=$tmp/tree
    mkdir "$tree"
    cat >"$tree/CMakeCache.txt" <<'CACHE'
# This is the CMakeCache file.
//Build type
CMAKE_BUILD_TYPE:STRING=
VESK_SHARED:BOOL=ON
VESK_SHARED_EXTRA:BOOL=OFF
CMAKE_C_FLAGS:STRING=-O2 -DNAME=VALUE
CMAKE_GENERATOR:INTERNAL=Ninja
CACHE
    # name | status | value printed
    while IFS='|' read -r name want value; do
        run scripts/lib/cache "$tree" "$name"
        [ "$status" -eq "$want" ] || fail "cache $name: exit status $status, expected $want"
        [ "$(cat "$tmp/out")" = "$value" ] || fail "cache $name: printed '$(cat "$tmp/out")', expected '$value'"
    done <<'CASES'
VESK_SHARED|0|ON
VESK_SHARED_EXTRA|0|OFF
CMAKE_C_FLAGS|0|-O2 -DNAME=VALUE
CMAKE_GENERATOR|0|Ninja
CMAKE_BUILD_TYPE|0|
VESK|1|
VESK_SHARED_EX|1|
VESK.SHARED|1|
Build type|1|
CASES
    ;;

compare)
    # summary FILE CASE=NS,NS,NS ...: a run of three rounds, each case at
    # n = 100 with the given time in each round.
    summary() {
        python3 - "$@" <<'PY'
import json, sys
cases = {a.split("=")[0] + "/100": {"ns": [float(t) for t in a.split("=")[1].split(",")],
                                    "ops": 1.0} for a in sys.argv[2:]}
json.dump({"context": {}, "memory": {}, "growth": {}, "cases": cases}, open(sys.argv[1], "w"))
PY
    }
    # get/at: 1.1 and 1.2, within 15%; set/at: 1.5 and 2.0, apart and
    # above 1 in every round; pop/pop_back: 1.0 and 1.3, 30% apart, with
    # rounds on either side of 1 in both runs: the medians decide, so it
    # differs too; reverse/reverse: 1.0 and 1.05, within 15%, and both runs
    # have rounds on either side of 1: agreeing, but settled in neither.
    summary "$tmp/a.json" DArray_get=110,100,120 std_vector_at_get=100,100,100 \
        DArray_set=150,140,160 std_vector_at_set=100,100,100 \
        DArray_pop=80,100,130 std_vector_pop_back=100,100,100 \
        List_reverse=90,100,120 std_list_reverse=100,100,100
    summary "$tmp/b.json" DArray_get=120,115,125 std_vector_at_get=100,100,100 \
        DArray_set=200,190,210 std_vector_at_set=100,100,100 \
        DArray_pop=70,130,150 std_vector_pop_back=100,100,100 \
        List_reverse=95,105,115 std_list_reverse=100,100,100
    run bench/compare "$tmp/a.json" "$tmp/b.json"
    [ "$status" -eq 1 ] || fail "compare: exit status $status, expected 1"
    want="DArray pop n, n = 10^2: 1.00× [0.80–1.30] / 1.30× [0.70–1.50]: differs
DArray set, random index, n = 10^2: 1.50× [1.40–1.60] / 2.00× [1.90–2.10]: differs
4 ratios: 1 agree within 15%, 1 agree but are settled in neither run, 2 differ"
    [ "$(cat "$tmp/out")" = "$want" ] || fail "compare: printed: $(cat "$tmp/out")"
    run bench/compare --all "$tmp/a.json" "$tmp/b.json"
    grep -q '^DArray get, random index, n = 10^2: 1.10× \[1.00–1.20\] / 1.20× \[1.15–1.25\]: agrees$' "$tmp/out" \
        || fail "compare --all: no agreeing get line: $(cat "$tmp/out")"
    grep -q '^List reverse, n = 10^2: 1.00× \[0.90–1.20\] / 1.05× \[0.95–1.15\]: not settled$' "$tmp/out" \
        || fail "compare --all: no unsettled reverse line: $(cat "$tmp/out")"
    # A wider tolerance takes the set and pop ratios in; the same run twice
    # differs nowhere.
    run bench/compare --tolerance 40 "$tmp/a.json" "$tmp/b.json"
    [ "$status" -eq 0 ] || fail "compare --tolerance 40: exit status $status, expected 0"
    run bench/compare "$tmp/a.json" "$tmp/a.json"
    [ "$status" -eq 0 ] || fail "compare of a run with itself: exit status $status"
    [ "$(cat "$tmp/out")" = "4 ratios: 1 agree within 15%, 3 agree but are settled in neither run, 0 differ" ] \
        || fail "compare of a run with itself: $(cat "$tmp/out")"
    # The case times through compare.py's U test: set's times (140-160
    # against 190-210) and get's, nowhere overlapping, differ; the peers,
    # equal in both runs, do not.
    if [ -f /usr/share/benchmark/compare.py ] && /usr/bin/python3 -c "import scipy" 2>/dev/null; then
        summary "$tmp/a.json" DArray_set=150,140,160,145,155 std_vector_at_set=100,100,100,100,100
        summary "$tmp/b.json" DArray_set=200,190,210,195,205 std_vector_at_set=100,100,100,100,100
        run bench/compare --times "$tmp/a.json" "$tmp/b.json"
        grep -q '^DArray_set/100: time +33% (U test p = 0.0[0-9]*)$' "$tmp/out" \
            || fail "compare --times: no changed set line: $(cat "$tmp/out" "$tmp/err")"
        grep -q 'std_vector_at_set/100: time' "$tmp/out" \
            && fail "compare --times: equal times reported as changed"
        grep -q '^case times: 1 differ between the runs' "$tmp/out" \
            || fail "compare --times: no count: $(cat "$tmp/out")"
    fi
    # The page's goals follow the rounds: met only when every round meets
    # the goal at every size from 10^3, missed when every round misses it
    # at one size, otherwise not settled, the worst size named; a median
    # under the goal with a round above it does not make it met.
    python3 - "$src/bench" "$tmp/goals.json" <<'PY' >"$tmp/goals" 2>&1 || fail "goals: $(cat "$tmp/goals")"
import json, sys
sys.path.insert(0, sys.argv[1])
import render
peer = [100, 100, 100]
runs = {  # libvesk's rounds at 10^2, 10^3, 10^4 against the peer's: the verdict, the worst n
    "not settled": ({100: [300] * 3, 1000: [120, 140, 160], 10000: [110, 120, 130]}, 1000),
    "met": ({100: [300] * 3, 1000: [120, 140, 150], 10000: [110, 120, 130]}, 1000),
    "missed": ({1000: [120, 140, 160], 10000: [160, 170, 180]}, 10000),
}
for want, (rounds, worst) in runs.items():
    cases = {"DArray_push/%d" % n: {"ns": ns, "ops": 1.0} for n, ns in rounds.items()}
    cases.update({"std_vector_push_back/%d" % n: {"ns": peer, "ops": 1.0} for n in rounds})
    json.dump({"context": {}, "memory": {}, "growth": {}, "cases": cases}, open(sys.argv[2], "w"))
    got = render.judge_goal(render.Results(sys.argv[2]), "DArray_push", "std_vector_push_back",
                            "element", 1.5)
    if (got[0], got[1][0]) != (want, worst):
        print("goal of %s: %s at n = %d, expected %s at n = %d" % (rounds, got[0], got[1][0], want, worst))
PY
    [ ! -s "$tmp/goals" ] || fail "goals: $(cat "$tmp/goals")"
    # The groups bench/run runs: every case in one group only, and pairs
    # that share a case (the array sorts share std::stable_sort) in one.
    python3 "$src/bench/render.py" --groups >"$tmp/groups"
    cases=$(sed 's/^^(\([^)]*\)).*/\1/' "$tmp/groups" | tr '|' '\n')
    [ -z "$(printf '%s\n' "$cases" | sort | uniq -d)" ] \
        || fail "render.py --groups: a case in two groups: $(printf '%s\n' "$cases" | sort | uniq -d)"
    grep -q '^^(DArray_mergesort|DArray_qsort|std_sort|std_stable_sort)/ -$' "$tmp/groups" \
        || fail "render.py --groups: the array sorts that share a peer are not one group"
    grep -q '^^(DArray_push|limit_DArray_push|std_vector_push_back)/ ^(DArray_push|limit_DArray_push|std_vector_push_back)/$' "$tmp/groups" \
        || fail "render.py --groups: the push pair and its limit do not run in the other builds"
    refused bench/compare "bench/compare: two summaries are needed" "$tmp/a.json"
    refused bench/compare "bench/compare: $tmp: Is a directory" "$tmp/a.json" "$tmp"
    refused bench/compare "bench/compare: --tolerance must be a percentage of 0 or more" --tolerance=-1 "$tmp/a.json" "$tmp/b.json"
    ;;

*)
    echo "scripts_test.sh: unknown mode $mode" >&2
    exit 2
    ;;
esac

checks_done
