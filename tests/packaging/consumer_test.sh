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
#                 pkg_check_modules; checks that the .pc finds the prefix
#                 from its own folder, also once the prefix is moved
#                 (the shared library with VESK_SHARED=ON, libbsd then
#                 only for --static); checks version.h, the .pc and the CMake
#                 package version against the project version; compiles
#                 every installed header alone as C99 and C++11, and
#                 pedantic.c (every header, every diagnostics macro) for
#                 C99 to C2x and C++11 to C++20 with gcc and clang, all
#                 with -Wpedantic -Werror.
#   cmake         moves the prefix elsewhere (the CMake package must not
#                 depend on where it was installed), then builds
#                 cmake_consumer with find_package(vesk) and pkg-config
#                 out of reach, runs it and compares its output.
#   shared        links libvesk into a consumer's shared object (shlib.c)
#                 and runs a program (loader.c) that opens it; an object
#                 built with -fvisibility=hidden that links libvesk.a
#                 re-exports libvesk's functions unless it links with
#                 -Wl,--exclude-libs,libvesk.a, as README.md says.
#   subdirectory  builds cmake_consumer on a copy of the source tree pulled
#   fetchcontent  in with add_subdirectory, or as a tar archive through
#                 FetchContent, with vesk's optional parts left at their
#                 sub-project defaults; checks that none of them was
#                 configured and that vesk's flags, output directories and
#                 build type stayed off the consumer; installs the consumer,
#                 whose own export set links vesk::vesk.
#   missing       removes one source of a program, a check program and the
#                 library from a copy of the tree in turn: each time the
#                 configure step must fail and name the file.
#   programs      checks that the default install leaves the programs out,
#                 then installs the component "programs": exactly the
#                 PROGRAMs given in libexec/vesk, the plug-in under its
#                 build/, only the command vesk in bin; from a moved prefix,
#                 vesk --list and --help name them, each program runs
#                 through vesk as from the build tree (plugin_check where
#                 it finds the plug-in), arguments and status pass through,
#                 an unknown name or option exits 2; man 1 vesk reads.
#   multiconfig   builds the library in one "Ninja Multi-Config" tree,
#                 installs Debug and Release into one prefix (libveskd.a
#                 beside libvesk.a) and checks that a multi-config consumer
#                 links the one of its configuration, and a consumer of
#                 RelWithDebInfo, MinSizeRel or no build type the Release
#                 one.
#   tree          configures and builds the packaging tree: the shared
#                 library and the programs (the fixture of the next two);
#                 the plain build makes the man pages and no HTML.
#   sharedlib     installs the packaging tree: libvesk.so.VERSION, its
#                 links and SONAME libvesk.so.0, exported symbols equal to
#                 the installed headers' functions in version node VESK_0;
#                 consumers linked through pkg-config and vesk::vesk_shared
#                 run from the prefix; then the target uninstall empties it.
#   archives      cpack in the packaging tree: the binary and source
#                 archives (the Debian packages: debian_test.sh).
#
# Settings come from the environment (the CTest registration sets them):
#   VESK_BUILD_DIR, VESK_SOURCE_DIR   the tree to install, the source root
#   VESK_VERSION                      the project version
#   VESK_LIBDIR, VESK_BINDIR          install dirs relative to the prefix
#   VESK_PROGRAMDIR                   where the programs install (libexec/vesk)
#   VESK_PACKAGING_TREE               the packaging tree (tree, sharedlib, archives)
#   VESK_DOCS                         ON when the man pages are built
#   VESK_SHARED                       ON when the tree builds the shared library
#   VESK_HEADERS                      the public headers' names (darray.h ...)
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

CHECK="consumer_test ($mode)"
# Each step needs the ones before it: the first failure ends the test (stop).
. "$(dirname "$0")/../support/checks.sh"

# cache_value BUILD_DIR NAME: an entry of a build tree's CMake cache
# (status 1 when there is none).
cache_value() {
    "$VESK_SOURCE_DIR/scripts/lib/cache" "$@"
}

# quiet LOG WHAT COMMAND...: runs COMMAND with its output in LOG, shown
# only when it fails.
quiet() {
    log=$1
    what=$2
    shift 2
    "$@" >"$log" 2>&1 || { cat "$log" >&2; stop "$what"; }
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
    install_tree_of "$VESK_BUILD_DIR" "$1"
}

# install_tree_of TREE PREFIX: the default install of TREE into PREFIX.
install_tree_of() {
    quiet "$tmp/install.log" "cmake --install $1 failed" \
        cmake --install "$1" --prefix "$2"
}

case $mode in
pkgconfig | cmake | shared | programs)
    prefix=$tmp/prefix
    install_tree "$prefix"
    [ -f "$prefix/$VESK_LIBDIR/libvesk.a" ] || stop "no $VESK_LIBDIR/libvesk.a"
    # The installed headers are the public ones, each as it stands in the
    # tree (version.h as generated).
    installed=$(find "$prefix/include/vesk" -mindepth 1 -printf '%f\n' | sort | tr '\n' ' ')
    # shellcheck disable=SC2086 # one name per word
    wanted=$(printf '%s\n' $VESK_HEADERS | sort | tr '\n' ' ')
    [ "$installed" = "$wanted" ] || stop "include/vesk holds $installed, not the public headers $wanted"
    for header in $VESK_HEADERS; do
        source=$VESK_SOURCE_DIR/src/vesk/$header
        [ "$header" != version.h ] || source=$VESK_BUILD_DIR/include/vesk/version.h
        cmp -s "$source" "$prefix/include/vesk/$header" \
            || stop "include/vesk/$header is not installed as it stands in the tree"
    done
    cmp -s "$VESK_SOURCE_DIR/LICENSE" "$prefix/share/doc/vesk/LICENSE" \
        || stop "share/doc/vesk/LICENSE is not the project's LICENSE"
    PKG_CONFIG_PATH=$prefix/$VESK_LIBDIR/pkgconfig
    export PKG_CONFIG_PATH
    # A tree with the shared library installs it: -lvesk links it, and the
    # programs built against it find it in the prefix.
    LD_LIBRARY_PATH=$prefix/$VESK_LIBDIR
    export LD_LIBRARY_PATH
    ;;
esac

case $mode in
pkgconfig)
    cflags=$(pkg-config --cflags vesk | sed 's/ *$//')
    libs=$(pkg-config --libs vesk | sed 's/ *$//')
    echo "pkg-config --cflags --libs vesk: $cflags $libs"
    # The .pc finds the prefix from its own folder.
    include=${cflags#-I}
    if [ "$include" = "$cflags" ] || [ "$(realpath "$include")" != "$(realpath "$prefix/include")" ]; then
        stop "Cflags do not name $prefix/include: $cflags"
    fi
    wanted_libs="-L* -lvesk -lbsd"
    [ "$VESK_SHARED" = OFF ] || wanted_libs="-L* -lvesk"
    # shellcheck disable=SC2254 # the pattern is meant to match
    case $libs in
    $wanted_libs) ;;
    *) stop "Libs are not $wanted_libs: $libs" ;;
    esac
    # A URL is where vesk is published, if anywhere: never a local path.
    if grep -E '^URL: *file:' "$PKG_CONFIG_PATH/vesk.pc"; then
        stop "vesk.pc gives a local path as its URL"
    fi

    # shellcheck disable=SC2086 # the flags are meant to split into words
    $CC -std=c11 -Wall -Wextra -Werror $san_flags $cflags "$here/consumer.c" \
        $libs -o "$tmp/consumer"
    run_and_compare "$here/consumer.expected" "$tmp/consumer"

    static_libs=$(pkg-config --static --libs vesk)
    echo "pkg-config --static --libs vesk: $static_libs"
    static=-static
    [ -z "$san_flags" ] || static=""   # the sanitizer runtimes link dynamically
    # shellcheck disable=SC2086 # the flags are meant to split into words
    $CC -std=c11 -Wall -Wextra -Werror $san_flags $static $cflags "$here/consumer.c" \
        $static_libs -o "$tmp/consumer_static"
    run_and_compare "$here/consumer.expected" "$tmp/consumer_static"

    consumer_project "$tmp/consumer_pc" -DVESK_CONSUMER_VIA=pkgconfig
    run_and_compare "$here/consumer.expected" "$tmp/consumer_pc/consumer"

    # One number everywhere: the headers, the .pc file, the CMake package.
    printf '#include <stdio.h>\n#include "vesk/version.h"\nint main(void) { printf("%%d.%%d.%%d %%s\\n", VESK_VERSION_MAJOR, VESK_VERSION_MINOR, VESK_VERSION_PATCH, VESK_VERSION_STRING); return 0; }\n' >"$tmp/version.c"
    # shellcheck disable=SC2086 # the flags are meant to split into words
    $CC -std=c11 -Wall -Wextra -Werror $san_flags $cflags "$tmp/version.c" -o "$tmp/version"
    echo "$VESK_VERSION $VESK_VERSION" >"$tmp/version.expected"
    run_and_compare "$tmp/version.expected" "$tmp/version"
    [ "$(pkg-config --modversion vesk)" = "$VESK_VERSION" ] \
        || stop "vesk.pc gives version $(pkg-config --modversion vesk), not $VESK_VERSION"
    grep -q "set(PACKAGE_VERSION \"$VESK_VERSION\")" \
        "$prefix/$VESK_LIBDIR/cmake/vesk/vesk-config-version.cmake" \
        || stop "vesk-config-version.cmake does not give version $VESK_VERSION"
    echo "ok: version $VESK_VERSION in version.h, vesk.pc and vesk-config-version.cmake"

    # A moved prefix still works: pkg-config follows the .pc file.
    mv "$prefix" "$tmp/moved"
    PKG_CONFIG_PATH=$tmp/moved/$VESK_LIBDIR/pkgconfig
    LD_LIBRARY_PATH=$tmp/moved/$VESK_LIBDIR
    # shellcheck disable=SC2046,SC2086 # the flags split into words
    $CC -std=c11 -Wall -Wextra -Werror $san_flags $(pkg-config --cflags vesk) "$here/consumer.c" \
        $(pkg-config --libs vesk) -o "$tmp/consumer_moved"
    run_and_compare "$here/consumer.expected" "$tmp/consumer_moved"
    mv "$tmp/moved" "$prefix"
    PKG_CONFIG_PATH=$prefix/$VESK_LIBDIR/pkgconfig
    LD_LIBRARY_PATH=$prefix/$VESK_LIBDIR
    echo "ok: vesk.pc follows a moved prefix"

    # Every installed header stands alone, in both languages, under the
    # strictest standards a consumer may pick (the declaration keeps a
    # header of macros alone from being an empty unit, which ISO C forbids).
    strict="-Wall -Wextra -Wpedantic -Werror"
    for header in "$prefix"/include/vesk/*.h; do
        name=vesk/$(basename "$header")
        # shellcheck disable=SC2086 # the flags are meant to split into words
        printf '#include "%s"\nextern int alone;\n' "$name" \
            | $CC -x c -std=c99 $strict $cflags -fsyntax-only - \
            || stop "$name does not compile alone as C99"
        # shellcheck disable=SC2086 # the flags are meant to split into words
        printf '#include "%s"\nextern int alone;\n' "$name" \
            | $CXX -x c++ -std=c++11 $strict $cflags -fsyntax-only - \
            || stop "$name does not compile alone as C++11"
    done
    # Every header and every diagnostics macro across the standards and both
    # compilers, through the .pc file's flags (-I, not -isystem).
    failed=""
    while read -r compiler language standard; do
        # shellcheck disable=SC2086 # the flags are meant to split into words
        if ! $compiler -x "$language" -std="$standard" $strict $cflags -fsyntax-only \
            "$here/pedantic.c" 2>"$tmp/pedantic.err"; then
            cat "$tmp/pedantic.err" >&2
            failed="$failed $compiler/$standard"
        fi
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
    [ -z "$failed" ] || stop "pedantic.c does not compile cleanly with:$failed"
    echo "ok: the headers and macros compile with $strict for C99-C2x and C++11-C++20, gcc and clang"
    echo "ok: every installed header compiles alone as C99 and as C++11"
    ;;

cmake)
    mv "$prefix" "$tmp/moved"
    prefix=$tmp/moved
    # The CMake package needs no pkg-config: the consumer cannot find it.
    consumer_project "$tmp/consumer" -DVESK_CONSUMER_VIA=package -DCMAKE_PREFIX_PATH="$prefix" \
        -DCMAKE_DISABLE_FIND_PACKAGE_PkgConfig=ON
    found=$(cache_value "$tmp/consumer" vesk_DIR)
    [ "$found" = "$prefix/$VESK_LIBDIR/cmake/vesk" ] \
        || stop "find_package(vesk) found $found, not the fresh install"
    run_and_compare "$here/consumer.expected" "$tmp/consumer/consumer"
    ;;

shared)
    cflags=$(pkg-config --cflags vesk)
    libs=$(pkg-config --libs vesk)
    # Every reference of the object resolves at its link (the sanitizer
    # runtime's only in the loading program).
    defs=-Wl,-z,defs
    [ -z "$san_flags" ] || defs=""
    # shellcheck disable=SC2086 # the flags are meant to split into words
    $CC -std=c11 -Wall -Wextra -Werror $san_flags -shared -fPIC $defs $cflags \
        "$here/shlib.c" $libs -o "$tmp/libshlib.so"
    # shellcheck disable=SC2086 # the flags are meant to split into words
    $CC -std=c11 -Wall -Wextra -Werror $san_flags "$here/loader.c" -ldl -o "$tmp/loader"
    run_and_compare "$here/shared.expected" "$tmp/loader" "$tmp/libshlib.so"

    # The static archive keeps default visibility: an object of hidden
    # visibility that links it exports libvesk's functions as its own,
    # unless the link leaves the archive's symbols out of its exports.
    archive=$prefix/$VESK_LIBDIR/libvesk.a
    for exclude in "" -Wl,--exclude-libs,libvesk.a; do
        # shellcheck disable=SC2086
        $CC -std=c11 -Wall -Wextra -Werror $san_flags -shared -fPIC -fvisibility=hidden $defs $cflags \
            "$here/shlib.c" $exclude "$archive" -lbsd -o "$tmp/libhidden.so"
        exported=$(nm -D --defined-only "$tmp/libhidden.so" | grep -cE ' (DArray|List)_' || true)
        if [ -z "$exclude" ]; then
            [ "$exported" -gt 0 ] || stop "without --exclude-libs the object exports none of libvesk.a: the check below proves nothing"
        else
            [ "$exported" -eq 0 ] || stop "linked with $exclude, the object still exports $exported functions of libvesk.a"
        fi
    done
    run_and_compare "$here/shared.expected" "$tmp/loader" "$tmp/libhidden.so"
    echo "ok: -Wl,--exclude-libs,libvesk.a keeps libvesk.a's functions out of a consumer's exports"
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
    for option in VESK_BUILD_TESTS VESK_BUILD_BENCHMARKS VESK_BUILD_PROGRAMS VESK_BUILD_HDL VESK_SHARED; do
        [ "$(cache_value "$build" "$option")" = OFF ] || stop "$option is not OFF in a sub-project"
    done

    # The consumer's own library links vesk::vesk and is installed with its
    # own export set: vesk's install rules are on, so libvesk is installed
    # and exported beside it.
    [ "$(cache_value "$build" VESK_INSTALL)" = ON ] || stop "VESK_INSTALL is not ON in a sub-project"
    quiet "$tmp/install.log" "the consumer's install (its export set links vesk::vesk) failed" \
        cmake --install "$build" --prefix "$tmp/consumer-prefix"
    { [ -f "$tmp/consumer-prefix/lib/libconsumer_lib.a" ] && [ -f "$tmp/consumer-prefix/lib/libvesk.a" ]; } \
        || stop "the consumer's install lacks lib/libconsumer_lib.a or lib/libvesk.a"
    grep -q 'INTERFACE_LINK_LIBRARIES "vesk::vesk"' "$tmp/consumer-prefix/lib/cmake/consumer/consumer-targets.cmake" \
        || stop "the consumer's exported library does not link vesk::vesk"
    echo "ok: the consumer's export set links vesk::vesk and installs with libvesk"
    for package in GTest benchmark verilator; do
        if cache_value "$build" "${package}_DIR"; then
            stop "a sub-project looked for $package"
        fi
    done
    { [ ! -e "$build/tests" ] && [ ! -e "$build/darray_check" ]; } || stop "a sub-project built programs or tests"

    # Nothing of vesk's settings on the consumer: its own warnings only, its
    # binary where its own build puts it, no build type forced on it.
    build_type=$(cache_value "$build" CMAKE_BUILD_TYPE) || true
    [ -z "$build_type" ] || stop "vesk set the consumer's build type: $build_type"
    [ -x "$build/consumer" ] || stop "the consumer's binary is not in its build directory"
    python3 - "$build/compile_commands.json" <<'PY' || stop "vesk's flags reached the consumer"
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
            stop "the tree without $source configures"
        fi
        grep -q "$(basename "$source")" "$tmp/configure.log" \
            || { cat "$tmp/configure.log" >&2; stop "the failed configure does not name $source"; }
        echo "ok: without $source the configure step fails and names it"
    done
    ;;

programs)
    [ ! -e "$prefix/$VESK_BINDIR" ] || stop "the default install put programs in $VESK_BINDIR"
    quiet "$tmp/install.log" "installing the programs failed" \
        cmake --install "$VESK_BUILD_DIR" --prefix "$prefix" --component programs
    # The programs in libexec/vesk (the plug-in under build/), only the
    # command vesk in bin.
    installed=$(cd "$prefix/$VESK_PROGRAMDIR" && find . -maxdepth 1 -type f | sed 's|^\./||' | sort | tr '\n' ' ')
    wanted=$(printf '%s\n' "$@" | sort | tr '\n' ' ')
    [ "$installed" = "$wanted" ] || stop "$VESK_PROGRAMDIR holds: $installed; wanted: $wanted"
    [ "$(ls "$prefix/$VESK_BINDIR")" = vesk ] || stop "$VESK_BINDIR holds $(ls "$prefix/$VESK_BINDIR"), not vesk alone"
    [ -f "$prefix/$VESK_PROGRAMDIR/build/libtextfx.so" ] || stop "no $VESK_PROGRAMDIR/build/libtextfx.so"
    echo "ok: $VESK_PROGRAMDIR holds $installed; $VESK_BINDIR holds vesk"

    # The command works from a moved prefix and from any directory.
    mv "$prefix" "$tmp/moved"
    vesk=$tmp/moved/$VESK_BINDIR/vesk
    mkdir "$tmp/elsewhere"
    cd "$tmp/elsewhere"
    "$vesk" --list >"$tmp/list" || stop "vesk --list failed"
    [ "$(sort "$tmp/list" | tr '\n' ' ')" = "$wanted" ] || stop "vesk --list gives: $(tr '\n' ' ' <"$tmp/list")"
    "$vesk" --help >"$tmp/help" 2>"$tmp/err" || stop "vesk --help failed"
    { [ ! -s "$tmp/err" ] && grep -q '^Usage: vesk PROGRAM' "$tmp/help" && grep -qx '  greetings' "$tmp/help"; } \
        || stop "vesk --help does not print the usage and the programs on stdout"
    echo "ok: vesk --list and --help name the programs"

    # Each program runs through the command as it runs from the build tree:
    # same output, same status (plugin_check started where it finds the
    # plug-in, hello_sim and darray_check from any directory).
    for program in greetings darray_check plugin_check hello_sim; do
        case " $* " in *" $program "*) ;; *) continue ;; esac
        status=0
        "$vesk" "$program" </dev/null >"$tmp/out" 2>&1 || status=$?
        [ "$status" -eq 0 ] || { cat "$tmp/out" >&2; stop "vesk $program exited with $status"; }
        if [ "$program" = greetings ]; then
            "$VESK_BUILD_DIR/greetings" </dev/null >"$tmp/expected" 2>&1
            diff -u "$tmp/expected" "$tmp/out" || stop "vesk greetings prints other output than build/greetings"
        fi
        echo "ok: vesk $program"
    done
    # Arguments and a failing status pass through.
    status=0
    "$vesk" fnsort no-such-option >"$tmp/out" 2>&1 || status=$?
    "$VESK_BUILD_DIR/fnsort" no-such-option >"$tmp/expected" 2>&1 || expected_status=$?
    { [ "$status" -eq "${expected_status:-0}" ] && diff -q "$tmp/expected" "$tmp/out" >/dev/null; } \
        || stop "vesk fnsort no-such-option: status $status, not ${expected_status:-0}, or other output"
    echo "ok: vesk passes the arguments on and exits with the program's status ($status)"

    # Unknown names and options: one line on stderr, status 2.
    for args in nope ../$VESK_BINDIR/vesk --bogus ""; do
        status=0
        # shellcheck disable=SC2086 # "" stands for no argument at all
        "$vesk" $args >"$tmp/out" 2>"$tmp/err" || status=$?
        { [ "$status" -eq 2 ] && [ ! -s "$tmp/out" ] && [ "$(wc -l <"$tmp/err")" -eq 1 ]; } \
            || stop "vesk ${args:-(nothing)}: status $status, not 2 with one line on stderr"
    done
    echo "ok: an unknown program or option, or none, ends vesk with status 2 and one line"

    { MANWIDTH=80 man -P cat -l "$tmp/moved/share/man/man1/vesk.1" >"$tmp/page" 2>"$tmp/err" \
        && [ ! -s "$tmp/err" ] && grep -q 'list and run the programs of vesk' "$tmp/page"; } \
        || { cat "$tmp/err" >&2; stop "man 1 vesk does not read cleanly"; }
    echo "ok: man 1 vesk"
    ;;

multiconfig)
    # One "Ninja Multi-Config" tree of the library alone, its Debug and
    # Release builds installed into one prefix; a multi-config consumer
    # then links the Debug archive in Debug and the Release one in Release.
    tree=$tmp/tree
    quiet "$tmp/configure.log" "the multi-config tree does not configure" \
        cmake -S "$VESK_SOURCE_DIR" -B "$tree" -G "Ninja Multi-Config" \
        -DCMAKE_C_COMPILER="$CC" -DCMAKE_CXX_COMPILER="$CXX" \
        -DVESK_BUILD_PROGRAMS=OFF -DVESK_BUILD_HDL=OFF -DVESK_BUILD_BENCHMARKS=OFF \
        -DVESK_BUILD_TESTS=OFF -DVESK_BUILD_DOCS=OFF -DCMAKE_INSTALL_LIBDIR="$VESK_LIBDIR"
    for config in Debug Release; do
        quiet "$tmp/build.log" "the $config build failed" cmake --build "$tree" --config "$config" -j "$jobs"
        quiet "$tmp/install.log" "the $config install failed" \
            cmake --install "$tree" --config "$config" --prefix "$tmp/prefix"
    done
    for file in libveskd.a libvesk.a cmake/vesk/vesk-targets-debug.cmake cmake/vesk/vesk-targets-release.cmake; do
        [ -f "$tmp/prefix/$VESK_LIBDIR/$file" ] || stop "the two installs left no $VESK_LIBDIR/$file"
    done
    grep -q -- '-lvesk$' "$tmp/prefix/$VESK_LIBDIR/pkgconfig/vesk.pc" \
        || stop "with both installed, vesk.pc does not name the Release library"
    echo "ok: Debug and Release installed side by side (libveskd.a, libvesk.a)"
    quiet "$tmp/configure.log" "the multi-config consumer does not configure" \
        cmake -S "$here/cmake_consumer" -B "$tmp/consumer" -G "Ninja Multi-Config" \
        -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF -DCMAKE_PREFIX_PATH="$tmp/prefix" \
        -DCMAKE_C_COMPILER="$CC" -DCMAKE_CXX_COMPILER="$CXX" -DVESK_CONSUMER_VIA=package
    for config in Debug:libveskd.a Release:libvesk.a; do
        archive=${config#*:}
        config=${config%%:*}
        quiet "$tmp/build.log" "the consumer's $config build failed" \
            cmake --build "$tmp/consumer" --config "$config" --target consumer --verbose
        grep -q "$tmp/prefix/$VESK_LIBDIR/$archive" "$tmp/build.log" \
            || { grep -- '-o consumer' "$tmp/build.log" >&2; stop "the $config consumer does not link $archive"; }
        run_and_compare "$here/consumer.expected" "$tmp/consumer/$config/consumer"
    done
    echo "ok: the CMake package gives the Debug consumer libveskd.a and the Release one libvesk.a"
    # A consumer of any other configuration, or of none, gets the Release
    # library, whichever configuration was installed first.
    for config in RelWithDebInfo MinSizeRel ""; do
        rm -rf "$tmp/single"
        quiet "$tmp/configure.log" "the ${config:-no build type} consumer does not configure" \
            cmake -S "$here/cmake_consumer" -B "$tmp/single" -G Ninja -DCMAKE_BUILD_TYPE="$config" \
            -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF -DCMAKE_PREFIX_PATH="$tmp/prefix" \
            -DCMAKE_C_COMPILER="$CC" -DCMAKE_CXX_COMPILER="$CXX" -DVESK_CONSUMER_VIA=package
        quiet "$tmp/build.log" "the ${config:-no build type} consumer does not build" \
            cmake --build "$tmp/single" --target consumer --verbose
        grep -q "$tmp/prefix/$VESK_LIBDIR/libvesk.a" "$tmp/build.log" \
            || { grep -- '-o consumer' "$tmp/build.log" >&2; stop "the ${config:-no build type} consumer does not link libvesk.a"; }
    done
    echo "ok: RelWithDebInfo, MinSizeRel and no-build-type consumers link the Release libvesk.a"
    ;;

tree)
    # The shared fixture of sharedlib and archives: a tree with the shared
    # library and the programs (no tests, benchmarks or hardware model),
    # configured afresh unless it is there already.
    tree=$VESK_PACKAGING_TREE
    quiet "$tmp/configure.log" "the packaging tree does not configure" \
        cmake -S "$VESK_SOURCE_DIR" -B "$tree" -DVESK_SHARED=ON \
        -DCMAKE_C_COMPILER="$CC" -DCMAKE_CXX_COMPILER="$CXX" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DVESK_BUILD_TESTS=OFF -DVESK_BUILD_BENCHMARKS=OFF -DVESK_BUILD_HDL=OFF \
        -DVESK_BUILD_DOCS="$VESK_DOCS" -DCMAKE_INSTALL_LIBDIR="$VESK_LIBDIR"
    # A plain build makes the man pages and leaves the HTML reference to
    # the target docs (gone first: the tree may be an earlier run's).
    rm -rf "$tree/docs/html"
    quiet "$tmp/build.log" "the packaging tree does not build" cmake --build "$tree" -j "$jobs"
    if [ "$VESK_DOCS" = ON ]; then
        [ -d "$tree/docs/man/man3" ] || stop "the plain build of the packaging tree made no man pages"
        [ ! -e "$tree/docs/html" ] || stop "the plain build of the packaging tree made the HTML reference"
    fi
    echo "ok: packaging tree $tree built (the man pages, no HTML)"
    ;;

sharedlib)
    # The shared library, installed from the packaging tree: its names,
    # SONAME and exported symbols, and consumers linked against it that run
    # from the prefix.
    tree=$VESK_PACKAGING_TREE
    prefix=$tmp/prefix
    lib=$prefix/$VESK_LIBDIR
    install_tree_of "$tree" "$prefix"
    real=libvesk.so.$VESK_VERSION
    { [ -f "$lib/$real" ] && [ "$(readlink "$lib/libvesk.so.0")" = "$real" ] \
        && [ "$(readlink "$lib/libvesk.so")" = libvesk.so.0 ] && [ -f "$lib/libvesk.a" ]; } \
        || stop "not installed as $real, libvesk.so.0 -> $real, libvesk.so -> libvesk.so.0 beside libvesk.a"
    soname=$(readelf -d "$lib/$real" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
    [ "$soname" = libvesk.so.0 ] || stop "the SONAME is '$soname', not libvesk.so.0"
    echo "ok: $real, SONAME $soname"

    # The exported symbols are exactly the functions the installed headers
    # declare (as the compiler lists them), each in the version node VESK_0.
    # shellcheck disable=SC2086 # one name per word
    printf '#include "vesk/%s"\n' $VESK_HEADERS >"$tmp/all.c"
    gcc -std=c11 -I"$prefix/include" -fsyntax-only -aux-info "$tmp/aux" "$tmp/all.c"
    grep "/include/vesk/" "$tmp/aux" | grep -v ' static ' \
        | sed 's|^/\*[^*]*\*/ *||; s/ (.*$//; s/.*[^A-Za-z0-9_]//' | sort -u >"$tmp/api"
    [ -s "$tmp/api" ] || stop "no function declarations found in the installed headers"
    nm -D --defined-only "$lib/$real" | awk '$2 == "T" { print $3 }' >"$tmp/exported"
    grep -v '@@VESK_0$' "$tmp/exported" && stop "these exports are not in the version node VESK_0"
    sed 's/@@VESK_0$//' "$tmp/exported" | sort -u >"$tmp/exported_names"
    diff -u "$tmp/api" "$tmp/exported_names" \
        || stop "the exported symbols (+) are not the public functions (-)"
    if nm -D --defined-only "$lib/$real" | awk '$2 != "T" && $2 != "A"' | grep .; then
        stop "the library exports data or other symbols"
    fi
    echo "ok: exactly the $(wc -l <"$tmp/api") public functions are exported, in VESK_0"

    # pkg-config links the shared library (libbsd comes with it, --static
    # lists it); the program runs from the prefix.
    PKG_CONFIG_PATH=$lib/pkgconfig
    export PKG_CONFIG_PATH
    case " $(pkg-config --libs vesk) " in *" -lbsd "*) stop "pkg-config --libs vesk names libbsd for the shared library" ;; esac
    case " $(pkg-config --static --libs vesk) " in *" -lbsd "*) ;; *) stop "pkg-config --static --libs vesk lacks -lbsd" ;; esac
    cflags=$(pkg-config --cflags vesk)
    libs=$(pkg-config --libs vesk)
    # shellcheck disable=SC2086 # pkg-config's flags are meant to split into words
    $CC -std=c11 -Wall -Wextra -Werror $cflags "$here/consumer.c" \
        $libs -Wl,-rpath,"$lib" -o "$tmp/consumer"
    readelf -d "$tmp/consumer" | grep -q 'NEEDED.*\[libvesk\.so\.0\]' || stop "the consumer does not need libvesk.so.0"
    run_and_compare "$here/consumer.expected" "$tmp/consumer"
    ldd "$tmp/consumer" | grep -q "libvesk.so.0 => $lib/libvesk.so.0" || stop "the consumer does not load the prefix's libvesk.so.0"
    # A consumer's shared object that links libvesk.so re-exports none of it.
    # shellcheck disable=SC2086 # pkg-config's flags are meant to split into words
    $CC -std=c11 -Wall -Wextra -Werror -shared -fPIC -Wl,-z,defs $cflags \
        "$here/shlib.c" $libs -Wl,-rpath,"$lib" -o "$tmp/libshlib.so"
    if nm -D --defined-only "$tmp/libshlib.so" | grep -E ' (DArray|List)_'; then
        stop "the consumer's shared object re-exports libvesk's functions"
    fi
    $CC -std=c11 -Wall -Wextra -Werror "$here/loader.c" -ldl -o "$tmp/loader"
    run_and_compare "$here/shared.expected" "$tmp/loader" "$tmp/libshlib.so"

    # The CMake package's vesk::vesk_shared, from a moved prefix.
    mv "$prefix" "$tmp/moved"
    consumer_project "$tmp/cmake" -DVESK_CONSUMER_VIA=package-shared -DCMAKE_PREFIX_PATH="$tmp/moved"
    readelf -d "$tmp/cmake/consumer" | grep -q 'NEEDED.*\[libvesk\.so\.0\]' \
        || stop "the vesk::vesk_shared consumer does not need libvesk.so.0"
    run_and_compare "$here/consumer.expected" "$tmp/cmake/consumer"
    mv "$tmp/moved" "$prefix"

    # The target uninstall removes every file the install put there.
    quiet "$tmp/uninstall.log" "the target uninstall failed" cmake --build "$tree" --target uninstall
    left=$(find "$prefix" ! -type d)
    [ -z "$left" ] || stop "uninstall left: $left"
    { [ ! -e "$prefix/include/vesk" ] && [ ! -e "$lib/cmake/vesk" ]; } || stop "uninstall left vesk's folders"
    echo "ok: the target uninstall removed every installed file"
    ;;

archives)
    tree=$VESK_PACKAGING_TREE
    v=$VESK_VERSION
    rm -rf "$tree/_CPack_Packages" "$tree"/vesk-*.tar.gz
    (cd "$tree" && cpack -G TGZ && cpack --config CPackSourceConfig.cmake) >"$tmp/cpack.log" 2>&1 \
        || { cat "$tmp/cpack.log" >&2; stop "cpack failed"; }
    # The binary archive holds the library, the shared library and the
    # programs; the source one the tree without build trees or version
    # control.
    tar -tzf "$tree/vesk-$v-Linux.tar.gz" >"$tmp/binary"
    for path in "$VESK_LIBDIR/libvesk.a" "$VESK_LIBDIR/libvesk.so.$v" include/vesk/darray.h bin/vesk libexec/vesk/greetings; do
        grep -q "^vesk-$v-Linux/$path\$" "$tmp/binary" || stop "vesk-$v-Linux.tar.gz lacks $path"
    done
    tar -tzf "$tree/vesk-$v.tar.gz" >"$tmp/source"
    for path in CMakeLists.txt CHANGELOG.md LICENSE src/vesk/darray.cpp debian/rules debian/control; do
        grep -q "^vesk-$v/$path\$" "$tmp/source" || stop "vesk-$v.tar.gz lacks $path"
    done
    if grep -E "^vesk-$v/(build[^/]*/|\.git(/|$))" "$tmp/source" | head -3 | grep .; then
        stop "the source archive holds build trees or version control"
    fi
    echo "ok: the binary and source archives"
    ;;

*)
    stop "unknown mode"
    ;;
esac
checks_done
