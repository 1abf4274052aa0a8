# SPDX-License-Identifier: MIT
# Packages made by CPack from the install rules (cmake/VeskInstall.cmake),
# in a build tree of the top-level project:
#
#   cpack -G DEB     libvesk-dev   headers, libvesk.a, the link libvesk.so,
#                                  vesk.pc, the CMake package, man pages (3)
#                    libvesk0      libvesk.so.0 (with VESK_SHARED=ON)
#                    vesk          the command vesk and the programs in
#                                  /usr/libexec/vesk (with the programs)
#   cpack -G TGZ     one binary archive vesk-VERSION-Linux.tar.gz of all three
#   cpack --config CPackSourceConfig.cmake
#                    the source archive vesk-VERSION.tar.gz
#
# Each Debian package carries its own copyright file (machine-readable, with
# the license text) and changelog.gz, made from LICENSE and CHANGELOG.md; the
# binaries are stripped and the dependencies computed by dpkg-shlibdeps
# (libc6, libbsd0, ...).  The runtime package declares its shared library
# (a shlibs file and the ldconfig trigger).

set(VESK_PACKAGE_MAINTAINER "vesk developers <vesk@example.org>" CACHE STRING
  "The Maintainer of the Debian packages, \"name <address>\"")

set(CPACK_PACKAGE_NAME vesk)
set(CPACK_PACKAGE_VENDOR "the vesk authors")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${VESK_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "container library and programs that teach system programming")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB TGZ)
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_PACKAGE_FILE_NAME vesk-${PROJECT_VERSION})
# Version control, build trees and a learner's own files stay out of the
# source archive.
set(CPACK_SOURCE_IGNORE_FILES
  "/\\\\.git$" "/\\\\.git/" "/build[^/]*/" "/practice/" "/__pycache__/" "~$")

set(CPACK_COMPONENTS_ALL library)
if(TARGET vesk_shared)
  list(APPEND CPACK_COMPONENTS_ALL runtime)
endif()
if(VESK_BUILD_PROGRAMS)
  list(APPEND CPACK_COMPONENTS_ALL programs)
endif()
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
# One package per component for DEB, one archive of all for TGZ
# (VeskCPackOptions.cmake picks per generator).
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/cmake/VeskCPackOptions.cmake)
file(WRITE ${PROJECT_BINARY_DIR}/cmake/VeskCPackOptions.cmake [=[
# Written by cmake/VeskPackaging.cmake; read by cpack once per generator.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_COMPONENTS_GROUPING ONE_PER_GROUP)
  # The install rules add each package's copyright and changelog.
  set(ENV{VESK_DEBIAN_PACKAGE} ON)
else()
  set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
  # Files under vesk-VERSION-Linux/, as in the source archive.
  set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
  unset(ENV{VESK_DEBIAN_PACKAGE})
endif()
]=])

# --- Debian metadata ------------------------------------------------------

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(vesk_runtime_package libvesk${PROJECT_VERSION_MAJOR})

set(CPACK_DEBIAN_LIBRARY_PACKAGE_NAME libvesk-dev)
set(CPACK_DEBIAN_LIBRARY_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_LIBRARY_PACKAGE_DEPENDS "libbsd-dev")
if(TARGET vesk_shared)
  string(APPEND CPACK_DEBIAN_LIBRARY_PACKAGE_DEPENDS
    ", ${vesk_runtime_package} (= ${PROJECT_VERSION})")
endif()
# The paragraph both library packages' descriptions open with, as Debian's
# library packages share theirs.
set(vesk_about_library "libvesk is a small container library with C linkage: a growable pointer
array (DArray), a doubly linked string list (List), their sorts and
merges, and header-only diagnostics that report each failure on standard
error in one write.")
set(CPACK_COMPONENT_LIBRARY_DESCRIPTION
  "growable pointer array and string list for C - development files
${vesk_about_library}
This package holds the headers, the static library, the link to the
shared library, the pkg-config file vesk.pc, the CMake package
(find_package(vesk)) and the reference in man pages of section 3.")

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME ${vesk_runtime_package})
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_COMPONENT_RUNTIME_DESCRIPTION
  "growable pointer array and string list for C - shared library
${vesk_about_library}
This package holds the shared library libvesk.so.${PROJECT_VERSION_MAJOR}.")

set(CPACK_DEBIAN_PROGRAMS_PACKAGE_NAME vesk)
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_SECTION devel)
set(CPACK_COMPONENT_PROGRAMS_DESCRIPTION
  "small programs that teach system-programming techniques
vesk's programs show techniques by working code: console input read
safely, copy loops, function-pointer sorting, output formats, a text
plug-in loaded at run time and the check programs of the container
library libvesk.
They are installed in /usr/libexec/vesk; the command vesk lists and runs
them (vesk greetings, vesk plugin_check).")

# --- each package's copyright and changelog -------------------------------
# Debian wants them in /usr/share/doc/PACKAGE of every package; a plain
# install (LICENSE and CHANGELOG.md in share/doc/vesk) does without them.

# The copyright file in the machine-readable format, with the license text
# as its paragraph (blank lines written " .").
file(READ ${PROJECT_SOURCE_DIR}/LICENSE vesk_license)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" vesk_copyright_line "${vesk_license}")
set(vesk_copyright_holder "${CMAKE_MATCH_1}")
string(STRIP "${vesk_license}" vesk_license)
string(REPLACE "\n\n" "\n.\n" vesk_license "${vesk_license}")
string(REPLACE "\n" "\n " vesk_license "${vesk_license}")
file(WRITE ${PROJECT_BINARY_DIR}/cpack/copyright
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: vesk

Files: *
Copyright: ${vesk_copyright_holder}
License: MIT

License: MIT
 ${vesk_license}
")

# The Debian changelog, one entry per version of CHANGELOG.md, compressed.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG.md)
file(STRINGS ${PROJECT_SOURCE_DIR}/CHANGELOG.md vesk_changelog_lines)
set(vesk_debian_changelog "")
set(vesk_entry_open OFF)
macro(vesk_close_changelog_entry)
  if(vesk_entry_open)
    execute_process(COMMAND date -u -R -d "${vesk_entry_date} 12:00:00"
      OUTPUT_VARIABLE vesk_entry_rfc_date OUTPUT_STRIP_TRAILING_WHITESPACE
      RESULT_VARIABLE vesk_date_status)
    if(NOT vesk_date_status EQUAL 0)
      message(FATAL_ERROR "CHANGELOG.md: \"${vesk_entry_date}\" is not a date (YYYY-MM-DD)")
    endif()
    string(APPEND vesk_debian_changelog
      "\n -- ${VESK_PACKAGE_MAINTAINER}  ${vesk_entry_rfc_date}\n\n")
    set(vesk_entry_open OFF)
  endif()
endmacro()
foreach(line IN LISTS vesk_changelog_lines)
  if(line MATCHES "^## ([0-9][0-9.]*) - ([0-9-]+)$")
    vesk_close_changelog_entry()
    set(vesk_entry_date "${CMAKE_MATCH_2}")
    string(APPEND vesk_debian_changelog "vesk (${CMAKE_MATCH_1}) unstable; urgency=medium\n\n")
    set(vesk_entry_open ON)
  elseif(vesk_entry_open AND line MATCHES "^- (.*)$")
    string(APPEND vesk_debian_changelog "  * ${CMAKE_MATCH_1}\n")
  elseif(vesk_entry_open AND line MATCHES "^  (.*)$")
    string(APPEND vesk_debian_changelog "    ${CMAKE_MATCH_1}\n")
  endif()
endforeach()
vesk_close_changelog_entry()
if(NOT vesk_debian_changelog MATCHES "^vesk \\(${PROJECT_VERSION}\\)")
  message(FATAL_ERROR "CHANGELOG.md has no entry \"## ${PROJECT_VERSION} - YYYY-MM-DD\" on top")
endif()
file(WRITE ${PROJECT_BINARY_DIR}/cpack/changelog "${vesk_debian_changelog}")
execute_process(COMMAND gzip -9nf ${PROJECT_BINARY_DIR}/cpack/changelog RESULT_VARIABLE vesk_gzip_status)
if(NOT vesk_gzip_status EQUAL 0)
  message(FATAL_ERROR "gzip failed on ${PROJECT_BINARY_DIR}/cpack/changelog")
endif()

# Debian installs man pages compressed: each page is gzipped in the
# package, and a link to a page becomes a link to the compressed page.
file(WRITE ${PROJECT_BINARY_DIR}/cpack/compress-man.cmake [=[
# Written by cmake/VeskPackaging.cmake: gzips the man pages under MANDIR.
file(GLOB_RECURSE pages LIST_DIRECTORIES false "${MANDIR}/man*/*")
foreach(page IN LISTS pages)
  if(page MATCHES "\\.gz$")
    continue()
  endif()
  if(IS_SYMLINK "${page}")
    file(READ_SYMLINK "${page}" target)
    file(REMOVE "${page}")
    file(CREATE_LINK "${target}.gz" "${page}.gz" SYMBOLIC)
  else()
    execute_process(COMMAND gzip -9nf "${page}" RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "gzip failed on ${page}")
    endif()
  endif()
endforeach()
]=])

foreach(component IN LISTS CPACK_COMPONENTS_ALL)
  string(TOUPPER ${component} vesk_upper)
  set(vesk_package ${CPACK_DEBIAN_${vesk_upper}_PACKAGE_NAME})
  install(CODE "
    if(NOT \"\$ENV{VESK_DEBIAN_PACKAGE}\" STREQUAL \"\")
      file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATAROOTDIR}/doc/${vesk_package}\"
        TYPE FILE FILES \"${PROJECT_BINARY_DIR}/cpack/copyright\" \"${PROJECT_BINARY_DIR}/cpack/changelog.gz\")
      set(MANDIR \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_MANDIR}\")
      include(\"${PROJECT_BINARY_DIR}/cpack/compress-man.cmake\")
    endif()" COMPONENT ${component})
endforeach()

# The shared library's package refreshes the linker cache through dpkg's
# ldconfig trigger.
file(WRITE ${PROJECT_BINARY_DIR}/cpack/runtime/triggers "activate-noawait ldconfig\n")
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA ${PROJECT_BINARY_DIR}/cpack/runtime/triggers)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
