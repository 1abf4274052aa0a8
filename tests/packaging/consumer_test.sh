#!/bin/sh
# SPDX-License-Identifier: MIT
# consumer_test.sh MODE [PROGRAM...]
#
# Uses libvesk from outside the project, as a consumer would: from a fresh
# install of the current build tree into a temporary prefix, or from a fresh
# copy of the source tree.
#
#   pkgconfig     builds consumer.c with `pkg-config --cflags --libs vesk`
#                 (no --static: libbsd must come along) and with --static
#                 (fully static unless sanitized), runs both and compares
#                 their output; builds cmake_consumer through
#                 pkg_check_modules; checks that the .pc names the install
#                 prefix, and that installed to /usr its paths are the ones
#                 pkg-config drops; checks version.h, the .pc and the CMake
#                 package version against the project version; compiles
#                 every installed header alone as C and as C++.
#   cmake         moves the prefix elsewhere (the CMake package must not
#                 depend on where it was installed), then builds
#                 cmake_consumer with find_package(vesk), runs it and
#                 compares its output.
#   shared        links libvesk into a consumer's shared object (shlib.c)
#                 and runs a program (loader.c) that opens it.
#   subdirectory  builds cmake_consumer on a copy of the source tree pulled
#   fetchcontent  in with add_subdirectory, or as a tar archive through
#                 FetchContent, with vesk's optional parts left at their
#                 sub-project defaults; checks that none of them was
#                 configured and that vesk's flags, output directories and
#                 build type stayed off the consumer.
#   missing       removes one source of a program, a check program and the
#                 library from a copy of the tree in turn: each time the
#                 configure step must fail and name the file.
#   programs      checks that the default install leaves the programs out,
#                 then installs the component "programs", checks that
#                 exactly the PROGRAMs given landed in bin, and runs the
#                 installed darray_check, hello_sim and plugin_check (the
#                 latter by the installed rule: from lib/vesk, which holds
#                 build/libtextfx.so).
#
# Settings come from the environment (the CTest registration sets them):
#   VESK_BUILD_DIR, VESK_SOURCE_DIR   the tree to install, the source root
#   VESK_VERSION                      the project version
#   VESK_LIBDIR, VESK_BINDIR          install dirs relative to the prefix
#   VESK_SANITIZE                     ON when the library is sanitized
#   CC, CXX                           the project's compilers
set -eu

mode=$1
shift

here=$VESK_SOURCE_DIR/tests/packaging
CC=${CC:-gcc}
CXX=${CXX:-g++}
jobs=$(nproc)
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

# run_and_compare EXPECTED_FILE COMMAND...: runs COMMAND, compares its
# standard output with the file and wants exit status 0 and nothing on
# standard error.
run_and_compare() {
    expected=$1
    shift
    status=0
    "$@" >"$tmp/out" 2>"$tmp/err" || status=$?
    [ "$status" -eq 0 ] || { cat "$tmp/err" >&2; fail "$* exited with $status"; }
    [ ! -s "$tmp/err" ] || { cat "$tmp/err" >&2; fail "$* wrote to stderr"; }
    diff -u "$expected" "$tmp/out" || fail "$* printed other output"
    echo "ok: $*"
}

# quiet LOG WHAT COMMAND...: runs COMMAND with its output in LOG, shown
# only when it fails.
quiet() {
    log=$1
    what=$2
    shift 2
    "$@" >"$log" 2>&1 || { cat "$log" >&2; fail "$what"; }
}

# consumer_project BUILD_DIR SETTING...: configures and builds cmake_consumer.
consumer_project() {
    dir=$1
    shift
    quiet "$tmp/configure.log" "the consumer project does not configure" \
        cmake -S "$here/cmake_consumer" -B "$dir" \
        -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF \
        -DCMAKE_C_COMPILER="$CC" -DCMAKE_CXX_COMPILER="$CXX" \
        -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
        -DCMAKE_C_FLAGS="$san_flags" -DCMAKE_CXX_FLAGS="$san_flags" \
        -DCMAKE_EXE_LINKER_FLAGS="$san_flags" "$@"
    quiet "$tmp/build.log" "the consumer project does not build" \
        cmake --build "$dir" -j "$jobs"
}

# source_copy DIR: a copy of the source tree without its build trees.
source_copy() {
    mkdir -p "$1"
    tar -C "$VESK_SOURCE_DIR" --exclude=./.git --exclude='./build*' -cf - . | tar -C "$1" -xf -
}

install_tree() {
    quiet "$tmp/install.log" "cmake --install failed" \
        cmake --install "$VESK_BUILD_DIR" --prefix "$1"
}

case $mode in
pkgconfig | cmake | shared | programs)
    prefix=$tmp/prefix
    install_tree "$prefix"
    [ -f "$prefix/$VESK_LIBDIR/libvesk.a" ] || fail "no $VESK_LIBDIR/libvesk.a"
    for header in diag darray list list_sorting darray_sorting; do
        cmp -s "$VESK_SOURCE_DIR/src/vesk/$header.h" "$prefix/include/vesk/$header.h" \
            || fail "include/vesk/$header.h is not installed as it stands in src/vesk"
    done
    cmp -s "$VESK_SOURCE_DIR/LICENSE" "$prefix/share/doc/vesk/LICENSE" \
        || fail "share/doc/vesk/LICENSE is not the project's LICENSE"
    PKG_CONFIG_PATH=$prefix/$VESK_LIBDIR/pkgconfig
    export PKG_CONFIG_PATH
    ;;
esac

case $mode in
pkgconfig)
    cflags=$(pkg-config --cflags vesk | sed 's/ *$//')
    libs=$(pkg-config --libs vesk | sed 's/ *$//')
    echo "pkg-config --cflags --libs vesk: $cflags $libs"
    [ "$cflags" = "-I$prefix/include" ] || fail "Cflags are not -I$prefix/include: $cflags"
    case " $libs " in
    *" -L$prefix/$VESK_LIBDIR -lvesk"*" -lbsd "*) ;;
    *) fail "Libs do not bring -L$prefix/$VESK_LIBDIR -lvesk and then -lbsd: $libs" ;;
    esac
    url=$(sed -n 's/^URL: *//p' "$PKG_CONFIG_PATH/vesk.pc")
    [ -n "$url" ] || fail "vesk.pc has no URL"
    echo "vesk.pc URL: $url"

    # shellcheck disable=SC2086 # the flags are meant to split into words
    $CC -std=c11 -Wall -Wextra -Werror $san_flags $cflags "$here/consumer.c" \
        $libs -o "$tmp/consumer"
    run_and_compare "$here/consumer.expected" "$tmp/consumer"

    static_libs=$(pkg-config --static --libs vesk)
    echo "pkg-config --static --libs vesk: $static_libs"
    static=-static
    [ -z "$san_flags" ] || static=""   # the sanitizer runtimes link dynamically
    # shellcheck disable=SC2086
    $CC -std=c11 -Wall -Wextra -Werror $san_flags $static $cflags "$here/consumer.c" \
        $static_libs -o "$tmp/consumer_static"
    run_and_compare "$here/consumer.expected" "$tmp/consumer_static"

    consumer_project "$tmp/consumer_pc" -DVESK_CONSUMER_VIA=pkgconfig
    run_and_compare "$here/consumer.expected" "$tmp/consumer_pc/consumer"

    # One number everywhere: the headers, the .pc file, the CMake package.
    printf '#include <stdio.h>\n#include "vesk/version.h"\nint main(void) { printf("%%d.%%d.%%d %%s\\n", VESK_VERSION_MAJOR, VESK_VERSION_MINOR, VESK_VERSION_PATCH, VESK_VERSION_STRING); return 0; }\n' >"$tmp/version.c"
    # shellcheck disable=SC2086
    $CC -std=c11 -Wall -Wextra -Werror $san_flags $cflags "$tmp/version.c" -o "$tmp/version"
    echo "$VESK_VERSION $VESK_VERSION" >"$tmp/version.expected"
    run_and_compare "$tmp/version.expected" "$tmp/version"
    [ "$(pkg-config --modversion vesk)" = "$VESK_VERSION" ] \
        || fail "vesk.pc gives version $(pkg-config --modversion vesk), not $VESK_VERSION"
    grep -q "set(PACKAGE_VERSION \"$VESK_VERSION\")" \
        "$prefix/$VESK_LIBDIR/cmake/vesk/vesk-config-version.cmake" \
        || fail "vesk-config-version.cmake does not give version $VESK_VERSION"
    echo "ok: version $VESK_VERSION in version.h, vesk.pc and vesk-config-version.cmake"

    # Installed to /usr (staged through DESTDIR), the include and library
    # paths are pkg-config's system directories, which it leaves out.
    DESTDIR=$tmp/root
    export DESTDIR
    install_tree /usr
    unset DESTDIR
    usr_flags=$(PKG_CONFIG_PATH=$tmp/root/usr/$VESK_LIBDIR/pkgconfig pkg-config --cflags --libs vesk \
        | sed 's/^ *//; s/ *$//')
    [ "$usr_flags" = "-lvesk -lbsd" ] || fail "installed to /usr, pkg-config gives: $usr_flags"
    echo "ok: installed to /usr, pkg-config --cflags --libs vesk gives $usr_flags"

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
    mv "$prefix" "$tmp/moved"
    prefix=$tmp/moved
    consumer_project "$tmp/consumer" -DVESK_CONSUMER_VIA=package -DCMAKE_PREFIX_PATH="$prefix"
    found=$(sed -n 's/^vesk_DIR:PATH=//p' "$tmp/consumer/CMakeCache.txt")
    [ "$found" = "$prefix/$VESK_LIBDIR/cmake/vesk" ] \
        || fail "find_package(vesk) found $found, not the fresh install"
    run_and_compare "$here/consumer.expected" "$tmp/consumer/consumer"
    ;;

shared)
    cflags=$(pkg-config --cflags vesk)
    libs=$(pkg-config --libs vesk)
    # Every reference of the object resolves at its link (the sanitizer
    # runtime's only in the loading program).
    defs=-Wl,-z,defs
    [ -z "$san_flags" ] || defs=""
    # shellcheck disable=SC2086
    $CC -std=c11 -Wall -Wextra -Werror $san_flags -shared -fPIC $defs $cflags \
        "$here/shlib.c" $libs -o "$tmp/libshlib.so"
    # shellcheck disable=SC2086
    $CC -std=c11 -Wall -Wextra -Werror $san_flags "$here/loader.c" -ldl -o "$tmp/loader"
    run_and_compare "$here/shared.expected" "$tmp/loader" "$tmp/libshlib.so"
    ;;

subdirectory | fetchcontent)
    source_copy "$tmp/vesk"
    if [ "$mode" = subdirectory ]; then
        source=$tmp/vesk
    else
        source=$tmp/vesk.tar.gz
        tar -C "$tmp" -czf "$source" vesk
        rm -rf "$tmp/vesk"
    fi
    build=$tmp/consumer
    consumer_project "$build" -DVESK_CONSUMER_VIA="$mode" -DVESK_CONSUMER_SOURCE="$source"
    run_and_compare "$here/consumer.expected" "$build/consumer"

    # Only the library: the optional parts and their dependencies were not
    # looked for.
    cache=$build/CMakeCache.txt
    for option in VESK_BUILD_TESTS VESK_BUILD_BENCHMARKS VESK_BUILD_PROGRAMS VESK_BUILD_HDL VESK_INSTALL; do
        grep -qx "$option:BOOL=OFF" "$cache" || fail "$option is not OFF in a sub-project"
    done
    if grep -E '^(GTest|benchmark|verilator)_DIR:' "$cache"; then
        fail "a sub-project looked for GoogleTest, Google Benchmark or Verilator"
    fi
    [ ! -e "$build/tests" ] && [ ! -e "$build/darray_check" ] || fail "a sub-project built programs or tests"

    # Nothing of vesk's settings on the consumer: its own warnings only, its
    # binary where its own build puts it, no build type forced on it.
    grep -qx 'CMAKE_BUILD_TYPE:STRING=' "$cache" || fail "vesk set the consumer's build type: $(grep '^CMAKE_BUILD_TYPE:' "$cache")"
    [ -x "$build/consumer" ] || fail "the consumer's binary is not in its build directory"
    python3 - "$build/compile_commands.json" <<'PY' || fail "vesk's flags reached the consumer"
import json, sys
commands = {e["file"].rsplit("/", 1)[-1]: e["command"] for e in json.load(open(sys.argv[1]))}
ours = ("-Wformat=2", "-fmacro-prefix-map", "-fno-rtti")
assert all(flag in commands["darray.cpp"] for flag in ours), "vesk's own flags are missing"
leaked = [flag for flag in ours if flag in commands["consumer.cpp"]]
assert not leaked, "consumer.cpp is compiled with " + " ".join(leaked)
PY
    echo "ok: vesk as a sub-project ($mode) builds only the library and keeps its settings to itself"
    ;;

missing)
    # A source the build names must be there: without it the configure step
    # fails and names it, rather than leaving a deliverable out.
    for source in programs/greetings.cpp suites/plugin_check.cpp src/vesk/darray_sorting.cpp; do
        rm -rf "$tmp/vesk" "$tmp/missing"
        source_copy "$tmp/vesk"
        rm "$tmp/vesk/$source"
        if cmake -S "$tmp/vesk" -B "$tmp/missing" -DVESK_BUILD_TESTS=OFF -DVESK_BUILD_HDL=OFF \
            -DVESK_BUILD_BENCHMARKS=OFF >"$tmp/configure.log" 2>&1; then
            fail "the tree without $source configures"
        fi
        grep -q "$(basename "$source")" "$tmp/configure.log" \
            || { cat "$tmp/configure.log" >&2; fail "the failed configure does not name $source"; }
        echo "ok: without $source the configure step fails and names it"
    done
    ;;

programs)
    [ ! -e "$prefix/$VESK_BINDIR" ] || fail "the default install put programs in $VESK_BINDIR"
    quiet "$tmp/install.log" "installing the programs failed" \
        cmake --install "$VESK_BUILD_DIR" --prefix "$prefix" --component programs
    installed=$(ls "$prefix/$VESK_BINDIR" | sort | tr '\n' ' ')
    wanted=$(printf '%s\n' "$@" | sort | tr '\n' ' ')
    [ "$installed" = "$wanted" ] || fail "$VESK_BINDIR holds: $installed; wanted: $wanted"
    echo "ok: $VESK_BINDIR holds $installed"

    for program in "$@"; do
        case $program in
        darray_check | hello_sim)
            (cd "$tmp" && "$prefix/$VESK_BINDIR/$program" >"$tmp/out" 2>&1) \
                || { cat "$tmp/out" >&2; fail "the installed $program failed"; }
            echo "ok: installed $program runs"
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
