#!/bin/sh
# SPDX-License-Identifier: MIT
# debian_test.sh MODE: the Debian source package in debian/.
#
#   metadata   without building: debian/changelog's version is the top
#              version of CHANGELOG.md and the project's; the symbols file
#              lists exactly the names of the version script
#              src/vesk/libvesk.map (a function added to one and not the
#              other fails here).
#   build      dpkg-buildpackage -us -uc -b in a fresh copy of the source
#              tree under the build directory (DEB_BUILD_OPTIONS=nocheck:
#              the suite has run), then: lintian --pedantic -I -E on the
#              .changes shows nothing; hardening-check finds every feature
#              in every binary; dpkg-gensymbols agrees with the symbols
#              file; each package holds its own files, its documents in its
#              own /usr/share/doc/PACKAGE, with its own synopsis; and, in
#              the packages unpacked with dpkg-deb -x into a scratch root
#              (never installed), a C consumer builds and runs through
#              pkg-config (shared and static) and a CMake one through
#              find_package (vesk::vesk and vesk::vesk_shared), the latter
#              also with pkg-config unavailable.
#
# Settings come from the environment (the CTest registration sets them):
# VESK_BUILD_DIR, VESK_SOURCE_DIR, VESK_VERSION, CC, CXX.
set -eu

mode=$1
src=$VESK_SOURCE_DIR
here=$src/tests/packaging
v=$VESK_VERSION
CC=${CC:-gcc}
CXX=${CXX:-g++}

CHECK="debian_test ($mode)"
# Each step needs the ones before it: the first failure ends the test (stop).
. "$(dirname "$0")/../support/checks.sh"

case $mode in
metadata)
    changelog=$(sed -n '1s/^vesk (\([^)]*\)).*/\1/p' "$src/debian/changelog")
    upstream=$(sed -n 's/^## \([0-9][0-9.]*\) - [0-9-]*$/\1/p' "$src/CHANGELOG.md" | head -n 1)
    if [ "$changelog" != "$upstream" ] || [ "$upstream" != "$v" ]; then
        stop "debian/changelog gives $changelog, CHANGELOG.md $upstream, the project $v"
    fi
    echo "ok: version $v in debian/changelog, CHANGELOG.md and the project"

    sed -n 's/^[[:space:]]*\([A-Za-z_][A-Za-z0-9_]*\);$/\1/p' "$src/src/vesk/libvesk.map" | sort >"$tmp/map"
    sed -n 's/^ \([A-Za-z_][A-Za-z0-9_]*\)@VESK_0 .*/\1/p' "$src/debian/libvesk0.symbols" | grep -vx VESK_0 | sort >"$tmp/symbols"
    [ -s "$tmp/map" ] || stop "no names found in src/vesk/libvesk.map"
    diff -u "$tmp/map" "$tmp/symbols" \
        || stop "debian/libvesk0.symbols (+) does not list the names of src/vesk/libvesk.map (-)"
    echo "ok: debian/libvesk0.symbols lists the $(wc -l <"$tmp/map") names of libvesk.map"
    ;;

build)
    # A fresh copy of the tree, as a packager unpacks it: no build trees,
    # no version control.
    work=$VESK_BUILD_DIR/debian-package
    rm -rf "$work"
    mkdir -p "$work/vesk-$v"
    tar -C "$src" --exclude=./.git --exclude='./build*' --exclude=./debian/build --exclude=./practice \
        -cf - . | tar -C "$work/vesk-$v" -xf -
    started=$(date +%s)
    (cd "$work/vesk-$v" && DEB_BUILD_OPTIONS="nocheck parallel=$(nproc)" dpkg-buildpackage -us -uc -b) \
        >"$work/build.log" 2>&1 || { tail -n 60 "$work/build.log" >&2; stop "dpkg-buildpackage failed (log: $work/build.log)"; }
    echo "ok: dpkg-buildpackage -us -uc -b in $(($(date +%s) - started)) s"
    arch=$(dpkg-architecture -qDEB_HOST_ARCH)
    multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
    changes=$work/vesk_${v}_$arch.changes
    deb() { echo "$work/$1_${v}_$2.deb"; }
    for package in libvesk0:$arch libvesk-dev:$arch vesk:$arch libvesk-doc:all; do
        [ -f "$(deb "${package%:*}" "${package#*:}")" ] || stop "no package ${package%:*} ($package)"
    done

    # lintian shows nothing: no error, warning, info, pedantic or
    # experimental tag that is not overridden with its reason.
    lintian --pedantic -I -E --tag-display-limit 0 "$changes" >"$tmp/lintian" 2>&1 || true
    if grep -v 'running with root privileges' "$tmp/lintian" | grep .; then
        stop "lintian has the findings above"
    fi
    echo "ok: lintian --pedantic -I -E on $(basename "$changes") shows nothing"

    root=$tmp/root
    for package in libvesk0 libvesk-dev vesk; do
        dpkg-deb -x "$(deb $package "$arch")" "$root"
    done
    dpkg-deb -x "$(deb libvesk-doc all)" "$root"

    # Every binary has every hardening feature (a shared library is no PIE:
    # hardening-check says "ignored" to that).  Control-flow protection is
    # not asked: Debian 12's C start files carry no IBT/SHSTK note, so no
    # program linked on it can have one (debian/rules).
    find "$root" -type f \( -perm -u+x -o -name '*.so*' \) -exec sh -c 'file -b "$1" | grep -q "^ELF"' _ {} \; -print \
        >"$tmp/elves"
    [ "$(wc -l <"$tmp/elves")" -ge 3 ] || stop "found only $(wc -l <"$tmp/elves") binaries in the packages"
    # shellcheck disable=SC2046 # one argument per path; none has a blank
    hardening-check --nocfprotection $(cat "$tmp/elves") >"$tmp/hardening" 2>&1 || true
    if grep ': no' "$tmp/hardening" | grep -v '(ignored)$'; then
        cat "$tmp/hardening" >&2
        stop "hardening-check finds a feature missing"
    fi
    echo "ok: hardening-check finds every feature in the $(wc -l <"$tmp/elves") binaries"

    # The shipped symbols file is what dpkg-gensymbols finds in the library.
    lib=$root/usr/lib/$multiarch
    (cd "$work/vesk-$v" && dpkg-gensymbols -plibvesk0 -P"$root" -e"$lib/libvesk.so.$v" \
        -O"$tmp/symbols" -c4) >"$tmp/gensymbols" 2>&1 \
        || { cat "$tmp/gensymbols" >&2; stop "dpkg-gensymbols does not agree with debian/libvesk0.symbols"; }
    echo "ok: dpkg-gensymbols agrees with debian/libvesk0.symbols"

    # What each package holds; its documents only in its own folder.
    contents() { dpkg-deb -c "$1" | awk '{ print $6 }' | sed 's|^\./||; /\/$/d; /^$/d'; }
    contents "$(deb libvesk0 "$arch")" >"$tmp/libvesk0"
    contents "$(deb libvesk-dev "$arch")" >"$tmp/libvesk-dev"
    contents "$(deb vesk "$arch")" >"$tmp/vesk"
    contents "$(deb libvesk-doc all)" >"$tmp/libvesk-doc"
    while read -r package path; do
        grep -qx "$path" "$tmp/$package" || stop "$package lacks $path"
    done <<EOF
libvesk0 usr/lib/$multiarch/libvesk.so.$v
libvesk0 usr/lib/$multiarch/libvesk.so.0
libvesk0 usr/share/doc/libvesk0/copyright
libvesk-dev usr/lib/$multiarch/libvesk.a
libvesk-dev usr/lib/$multiarch/pkgconfig/vesk.pc
libvesk-dev usr/lib/$multiarch/cmake/vesk/vesk-config.cmake
libvesk-dev usr/include/vesk/darray.h
libvesk-dev usr/share/man/man3/vesk_darray.3.gz
libvesk-dev usr/share/doc/libvesk-dev/copyright
vesk usr/bin/vesk
vesk usr/libexec/vesk/greetings
vesk usr/share/man/man1/vesk.1.gz
vesk usr/share/doc/vesk/copyright
libvesk-doc usr/share/doc/libvesk-doc/html/index.html
libvesk-doc usr/share/doc-base/libvesk-doc.libvesk
EOF
    for package in libvesk0 libvesk-dev vesk libvesk-doc; do
        if grep '^usr/share/doc/' "$tmp/$package" | grep -v "^usr/share/doc/$package/"; then
            stop "$package puts the documents above outside usr/share/doc/$package"
        fi
    done
    [ "$(grep -c . "$tmp/libvesk0")" -eq 4 ] || stop "libvesk0 holds more than its library, its SONAME link and documents: $(cat "$tmp/libvesk0")"
    echo "ok: each package holds its files, its documents in usr/share/doc/PACKAGE"

    # One synopsis per package; Multi-Arch on the library packages.
    for package in libvesk0:$arch libvesk-dev:$arch vesk:$arch libvesk-doc:all; do
        dpkg-deb -f "$(deb "${package%:*}" "${package#*:}")" Description | head -n 1
    done | sort | uniq -d >"$tmp/same"
    [ ! -s "$tmp/same" ] || stop "packages share the synopsis: $(cat "$tmp/same")"
    for package in libvesk0 libvesk-dev; do
        [ "$(dpkg-deb -f "$(deb $package "$arch")" Multi-Arch)" = same ] || stop "$package is not Multi-Arch: same"
    done
    echo "ok: four synopses; libvesk0 and libvesk-dev are Multi-Arch: same"

    # Consumers of the unpacked packages.  vesk.pc names /usr, so pkg-config
    # drops its paths; in the scratch root the sysroot puts them back.
    pc=$lib/pkgconfig
    flags=$(PKG_CONFIG_PATH=$pc pkg-config --cflags --libs vesk | sed 's/^ *//; s/ *$//')
    [ "$flags" = "-lvesk" ] || stop "pkg-config --cflags --libs vesk gives '$flags', not -lvesk"
    rooted() { PKG_CONFIG_PATH=$pc PKG_CONFIG_SYSROOT_DIR=$root PKG_CONFIG_ALLOW_SYSTEM_CFLAGS=1 PKG_CONFIG_ALLOW_SYSTEM_LIBS=1 pkg-config "$@"; }
    # shellcheck disable=SC2046 # the flags split into words
    $CC -std=c11 -Wall -Wextra -Werror $(rooted --cflags vesk) "$here/consumer.c" $(rooted --libs vesk) -o "$tmp/consumer"
    readelf -d "$tmp/consumer" | grep -q 'NEEDED.*\[libvesk\.so\.0\]' || stop "the pkg-config consumer does not need libvesk.so.0"
    run_and_compare "$here/consumer.expected" env LD_LIBRARY_PATH="$lib" "$tmp/consumer"
    # shellcheck disable=SC2046
    $CC -std=c11 -Wall -Wextra -Werror -static $(rooted --cflags vesk) "$here/consumer.c" \
        $(rooted --static --libs vesk) -o "$tmp/consumer_static"
    run_and_compare "$here/consumer.expected" "$tmp/consumer_static"

    for via in package package-shared; do
        for pkgconfig in with without; do
            build=$tmp/cmake-$via-$pkgconfig
            disable=OFF
            [ $pkgconfig = with ] || disable=ON
            if ! cmake -S "$here/cmake_consumer" -B "$build" -DVESK_CONSUMER_VIA=$via \
                -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF -DCMAKE_PREFIX_PATH="$root/usr" \
                -DCMAKE_DISABLE_FIND_PACKAGE_PkgConfig=$disable \
                -DCMAKE_C_COMPILER="$CC" -DCMAKE_CXX_COMPILER="$CXX" >"$tmp/cmake.log" 2>&1 \
                || ! cmake --build "$build" >>"$tmp/cmake.log" 2>&1; then
                cat "$tmp/cmake.log" >&2
                stop "find_package consumer ($via, $pkgconfig pkg-config) does not build"
            fi
            run_and_compare "$here/consumer.expected" env LD_LIBRARY_PATH="$lib" "$build/consumer"
        done
    done
    readelf -d "$tmp/cmake-package-without/consumer" | grep -q 'NEEDED.*libvesk' && stop "the vesk::vesk consumer needs the shared library"
    readelf -d "$tmp/cmake-package-shared-without/consumer" | grep -q 'NEEDED.*\[libvesk\.so\.0\]' \
        || stop "the vesk::vesk_shared consumer does not need libvesk.so.0"
    echo "ok: consumers of the unpacked packages: pkg-config (shared, static), find_package (static, shared), with and without pkg-config"

    "$root/usr/bin/vesk" --list | grep -qx greetings || stop "the unpacked vesk does not list greetings"
    echo "ok: the unpacked vesk lists its programs"
    rm -rf "$work/vesk-$v"
    ;;

*)
    stop "unknown mode"
    ;;
esac
checks_done
