#!/bin/sh
# SPDX-License-Identifier: MIT
# consumer_test.sh MODE [PROGRAM...]
#
# Installs the current build tree into a fresh temporary prefix, moves the
# prefix elsewhere (an installed tree must not depend on where it was
# installed), and uses it as a consumer would:
#
#   pkgconfig  builds consumer.c with gcc and `pkg-config --cflags --libs
#              vesk`, runs it and compares its output; with the sorting
#              module also builds it with `pkg-config --static` (fully static
#              unless sanitized); compiles every installed header alone as C
#              and as C++.
#   cmake      configures and builds the separate project cmake_consumer
#              with find_package(vesk), runs it and compares its output.
#   manpages   reads the installed reference with man: the page of
#              DArray_push shows its contract from darray.h, every installed
#              header has its page, and no page of a record field (end,
#              max, ...) or of the uninstalled check harness is installed.
#   programs   checks that the default install leaves the programs out, then
#              installs the component "programs", checks that exactly the
#              PROGRAMs given landed in bin, and runs the installed
#              darray_check and plugin_check (the latter by the installed
#              rule: from lib/vesk, which holds build/libtextfx.so).
#
# Settings come from the environment (the CTest registration sets them):
#   VESK_BUILD_DIR, VESK_SOURCE_DIR   the tree to install, the source root
#   VESK_LIBDIR, VESK_BINDIR          install dirs relative to the prefix
#   VESK_SORTING                      ON when darray_sorting is in the library
#   VESK_SANITIZE                     ON when the library is sanitized
#   CC, CXX                           the project's compilers
set -eu

mode=$1
shift

here=$VESK_SOURCE_DIR/tests/packaging
CC=${CC:-gcc}
CXX=${CXX:-g++}
san_flags=""
if [ "${VESK_SANITIZE:-OFF}" = ON ]; then
    san_flags="-fsanitize=address,undefined -fno-omit-frame-pointer"
fi

tmp=$(mktemp -d "${TMPDIR:-/tmp}/vesk-packaging.XXXXXX")
trap 'rm -rf "$tmp"' EXIT

fail() {
    echo "consumer_test ($mode): $*" >&2
    exit 1
}

# run_and_compare BINARY EXPECTED_FILE...: runs BINARY, compares its
# standard output with the concatenated files and wants exit status 0 and
# nothing on standard error.
run_and_compare() {
    binary=$1
    shift
    cat "$@" >"$tmp/expected"
    status=0
    "$binary" >"$tmp/out" 2>"$tmp/err" || status=$?
    [ "$status" -eq 0 ] || { cat "$tmp/err" >&2; fail "$binary exited with $status"; }
    [ ! -s "$tmp/err" ] || { cat "$tmp/err" >&2; fail "$binary wrote to stderr"; }
    diff -u "$tmp/expected" "$tmp/out" || fail "$binary printed other output"
    echo "ok: $binary"
}

cmake --install "$VESK_BUILD_DIR" --prefix "$tmp/stage" >"$tmp/install.log" \
    || { cat "$tmp/install.log" >&2; fail "cmake --install failed"; }
mv "$tmp/stage" "$tmp/prefix"
prefix=$tmp/prefix
[ -f "$prefix/$VESK_LIBDIR/libvesk.a" ] || fail "no $VESK_LIBDIR/libvesk.a"
for header in diag darray list list_sorting darray_sorting; do
    if [ -f "$VESK_SOURCE_DIR/src/vesk/$header.h" ]; then
        cmp -s "$VESK_SOURCE_DIR/src/vesk/$header.h" "$prefix/include/vesk/$header.h" \
            || fail "include/vesk/$header.h is not installed as it stands in src/vesk"
    fi
done

case $mode in
pkgconfig)
    PKG_CONFIG_PATH=$prefix/$VESK_LIBDIR/pkgconfig
    export PKG_CONFIG_PATH
    cflags=$(pkg-config --cflags vesk)
    libs=$(pkg-config --libs vesk)
    echo "pkg-config --cflags --libs vesk: $cflags $libs"
    case $cflags in *"$prefix/"*) ;; *) fail "Cflags do not point into the prefix: $cflags" ;; esac

    # shellcheck disable=SC2086 # the flags are meant to split into words
    $CC -std=c11 -Wall -Wextra -Werror $san_flags $cflags "$here/consumer.c" \
        $libs -o "$tmp/consumer"
    run_and_compare "$tmp/consumer" "$here/consumer.expected"

    if [ "${VESK_SORTING:-OFF}" = ON ]; then
        static_libs=$(pkg-config --static --libs vesk)
        echo "pkg-config --static --libs vesk: $static_libs"
        case " $static_libs " in *" -lbsd "*) ;; *) fail "--static does not bring libbsd" ;; esac
        static=-static
        [ -z "$san_flags" ] || static=""   # the sanitizer runtimes link dynamically
        # shellcheck disable=SC2086
        $CC -std=c11 -Wall -Wextra -Werror $san_flags $static -DVESK_CONSUMER_SORTING \
            $cflags "$here/consumer.c" $static_libs -o "$tmp/consumer_sorting"
        run_and_compare "$tmp/consumer_sorting" "$here/consumer.expected" "$here/sorting.expected"
    fi

    # Every installed header stands alone, in both languages.
    for header in "$prefix"/include/vesk/*.h; do
        name=vesk/$(basename "$header")
        # shellcheck disable=SC2086
        printf '#include "%s"\n' "$name" \
            | $CC -x c -std=c11 -Wall -Wextra -Werror $cflags -fsyntax-only - \
            || fail "$name does not compile alone as C"
        # shellcheck disable=SC2086
        printf '#include "%s"\n' "$name" \
            | $CXX -x c++ -std=c++20 -Wall -Wextra -Werror $cflags -fsyntax-only - \
            || fail "$name does not compile alone as C++"
    done
    echo "ok: every installed header compiles alone as C and as C++"
    ;;

cmake)
    cmake -S "$here/cmake_consumer" -B "$tmp/consumer" \
        -DCMAKE_PREFIX_PATH="$prefix" \
        -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF \
        -DCMAKE_CXX_COMPILER="$CXX" \
        -DCMAKE_CXX_FLAGS="$san_flags" \
        -DCMAKE_EXE_LINKER_FLAGS="$san_flags" \
        -DVESK_CONSUMER_SORTING="${VESK_SORTING:-OFF}" >"$tmp/configure.log" \
        || { cat "$tmp/configure.log" >&2; fail "the consumer project does not configure"; }
    found=$(sed -n 's/^vesk_DIR:PATH=//p' "$tmp/consumer/CMakeCache.txt")
    [ "$found" = "$prefix/$VESK_LIBDIR/cmake/vesk" ] \
        || fail "find_package(vesk) found $found, not the fresh install"
    cmake --build "$tmp/consumer" >"$tmp/build.log" 2>&1 \
        || { cat "$tmp/build.log" >&2; fail "the consumer project does not build"; }
    if [ "${VESK_SORTING:-OFF}" = ON ]; then
        run_and_compare "$tmp/consumer/consumer" "$here/consumer.expected" "$here/sorting.expected"
    else
        run_and_compare "$tmp/consumer/consumer" "$here/consumer.expected"
    fi
    ;;

manpages)
    man3=$prefix/share/man/man3
    [ -d "$man3" ] || fail "no share/man/man3"
    # A function's page sources its header's page (.so man3/darray.h.3),
    # which man resolves from the top of the manual tree.
    (cd "$prefix/share/man" && MANWIDTH=200 man -P cat -l man3/DArray_push.3) >"$tmp/page" 2>&1 \
        || { cat "$tmp/page" >&2; fail "man -l man3/DArray_push.3 failed"; }
    for text in 'int DArray_push (DArray \*array, void \*el)' \
        'Appends el\. Returns 0, or -1 when a growth step failed, with the same rule as DArray_unshift'; do
        grep -q "$text" "$tmp/page" || { cat "$tmp/page" >&2; fail "the page of DArray_push lacks: $text"; }
    done
    MANPATH=$prefix/share/man MANWIDTH=200 man -P cat 3 List_merge_sort2 >"$tmp/page" 2>&1 \
        || { cat "$tmp/page" >&2; fail "man 3 List_merge_sort2 with MANPATH failed"; }
    grep -q 'Bottom-up merge sort, stable' "$tmp/page" || fail "man 3 List_merge_sort2 shows another page"
    for header in "$prefix"/include/vesk/*.h; do
        [ -f "$man3/$(basename "$header").3" ] || fail "no man page for $(basename "$header")"
    done
    for page in end.3 max.3 count.3 value.3 SUITE_RUN.3 minunit.h.3; do
        [ ! -e "$man3/$page" ] || fail "share/man/man3/$page should not be installed"
    done
    echo "ok: the man pages of $(ls "$man3" | wc -l) names read with man"
    ;;

programs)
    [ ! -e "$prefix/$VESK_BINDIR" ] || fail "the default install put programs in $VESK_BINDIR"
    cmake --install "$VESK_BUILD_DIR" --prefix "$prefix" --component programs \
        >"$tmp/install.log" || { cat "$tmp/install.log" >&2; fail "installing the programs failed"; }
    for program in "$@"; do
        [ -x "$prefix/$VESK_BINDIR/$program" ] || fail "$VESK_BINDIR/$program is not installed"
    done
    installed=$(ls "$prefix/$VESK_BINDIR" | sort | tr '\n' ' ')
    wanted=$(printf '%s\n' "$@" | sort | tr '\n' ' ')
    [ "$installed" = "$wanted" ] || fail "$VESK_BINDIR holds: $installed; wanted: $wanted"
    echo "ok: $VESK_BINDIR holds $installed"

    for program in "$@"; do
        case $program in
        darray_check)
            (cd "$tmp" && "$prefix/$VESK_BINDIR/darray_check" >"$tmp/out" 2>&1) \
                || { cat "$tmp/out" >&2; fail "the installed darray_check failed"; }
            echo "ok: installed darray_check passes"
            ;;
        plugin_check)
            [ -f "$prefix/$VESK_LIBDIR/vesk/build/libtextfx.so" ] \
                || fail "no $VESK_LIBDIR/vesk/build/libtextfx.so"
            (cd "$prefix/$VESK_LIBDIR/vesk" && "$prefix/$VESK_BINDIR/plugin_check" >"$tmp/out" 2>&1) \
                || { cat "$tmp/out" >&2; fail "the installed plugin_check failed from $VESK_LIBDIR/vesk"; }
            echo "ok: installed plugin_check passes when run from $VESK_LIBDIR/vesk"
            ;;
        esac
    done
    ;;

*)
    fail "unknown mode"
    ;;
esac
