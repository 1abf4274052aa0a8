# SPDX-License-Identifier: MIT
# Install rules for the whole tree, included once from the top-level
# CMakeLists.txt after every subdirectory has defined its targets.
#
#   cmake --install build --prefix P
#       libvesk for consumers: P/lib/libvesk.a (and with VESK_SHARED=ON
#       libvesk.so.0.1.0, libvesk.so.0 and the link libvesk.so),
#       P/include/vesk/*.h (with the generated version.h),
#       P/lib/pkgconfig/vesk.pc, the CMake package P/lib/cmake/vesk
#       (find_package(vesk CONFIG REQUIRED) gives the targets vesk::vesk and,
#       when built, vesk::vesk_shared), P/share/doc/vesk/LICENSE and
#       CHANGELOG.md, and the reference's man pages, P/share/man/man3 (man
#       DArray_push).
#   cmake --install build --prefix P --component programs
#       the programs (hello_sim included) and the text plug-in into
#       P/libexec/vesk, out of the command namespace, and the one command
#       P/bin/vesk that lists and runs them (man 1 vesk).
#   cmake --install build --prefix P --component reference
#       the HTML reference (after cmake --build build --target docs) into
#       P/share/doc/vesk/html (VESK_HTML_INSTALL_DIR).
#
# Components: "library" (the development files), "runtime" (the shared
# library's files, with VESK_SHARED=ON), "programs" and "reference" (only
# on request).  debian/ packages them as libvesk-dev, libvesk0, vesk and
# libvesk-doc.
#
# plugin_check opens "build/libtextfx.so" relative to its working directory,
# so the plug-in is installed as P/libexec/vesk/build/libtextfx.so and
# `vesk plugin_check` starts it from P/libexec/vesk.
#
# The prefix given at install time is the one that counts.  The CMake files
# and the .pc file find the prefix from their own location, so an installed
# tree may be moved; so does the vesk command its programs.
#
# Undo an install with the target uninstall, which removes every file the
# last install into this build tree recorded in install_manifest.txt.

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(VESK_CMAKE_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/vesk)
set(VESK_PKGCONFIG_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# --- the library ----------------------------------------------------------

install(TARGETS vesk vesk_diag EXPORT vesk-targets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT library)
if(TARGET vesk_shared)
  # The real name and the SONAME link are the run-time files; the plain
  # libvesk.so that -lvesk finds belongs with the development files.
  install(TARGETS vesk_shared EXPORT vesk-targets
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime
      NAMELINK_COMPONENT library)
endif()

# The public headers (src/CMakeLists.txt lists them, the generated
# version.h among them).
install(FILES ${VESK_PUBLIC_HEADERS}
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/vesk COMPONENT library)

# The man pages of the reference (cmake/VeskDocs.cmake): a page per header
# topic and a symbolic link to it for each function and macro it names.
if(VESK_BUILD_DOCS AND TARGET vesk_man)
  # A tree built only in part (scripts/tour builds the programs alone) has
  # no man pages yet: say so rather than install without them.
  install(CODE "
    if(NOT IS_DIRECTORY \"${PROJECT_BINARY_DIR}/docs/man/man3\")
      message(FATAL_ERROR \"The man pages are not built: run cmake --build ${PROJECT_BINARY_DIR} before installing.\")
    endif()" COMPONENT library)
  install(DIRECTORY ${PROJECT_BINARY_DIR}/docs/man/man3/
    DESTINATION ${CMAKE_INSTALL_MANDIR}/man3 COMPONENT library)
endif()
# The HTML reference (component "reference", only on request, after the
# target docs): VESK_HTML_INSTALL_DIR, by default DOCDIR/html.
if(TARGET docs AND VESK_BUILD_DOCS)
  set(VESK_HTML_INSTALL_DIR ${CMAKE_INSTALL_DOCDIR}/html CACHE STRING
    "Where the component reference installs the HTML reference")
  install(CODE "
    if(NOT EXISTS \"${PROJECT_BINARY_DIR}/docs/html/index.html\")
      message(FATAL_ERROR \"The HTML reference is not built: run cmake --build ${PROJECT_BINARY_DIR} --target docs before installing it.\")
    endif()" COMPONENT reference EXCLUDE_FROM_ALL)
  install(DIRECTORY ${PROJECT_BINARY_DIR}/docs/html/
    DESTINATION ${VESK_HTML_INSTALL_DIR} COMPONENT reference EXCLUDE_FROM_ALL)
endif()

install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/CHANGELOG.md
  DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT library)

# The CMake package: vesk-config.cmake, its version file, the exported
# targets vesk::vesk, vesk::diag (and vesk::vesk_shared), and
# vesk-libbsd.cmake, which makes the target vesk::libbsd that the static
# library links, found without pkg-config.
install(EXPORT vesk-targets
  NAMESPACE vesk::
  FILE vesk-targets.cmake
  DESTINATION ${VESK_CMAKE_INSTALL_DIR}
  COMPONENT library)
configure_package_config_file(
  ${CMAKE_CURRENT_LIST_DIR}/vesk-config.cmake.in
  ${PROJECT_BINARY_DIR}/cmake/vesk-config.cmake
  INSTALL_DESTINATION ${VESK_CMAKE_INSTALL_DIR})
write_basic_package_version_file(
  ${PROJECT_BINARY_DIR}/cmake/vesk-config-version.cmake
  VERSION ${PROJECT_VERSION}
  COMPATIBILITY SameMinorVersion)
install(FILES
  ${PROJECT_BINARY_DIR}/cmake/vesk-config.cmake
  ${PROJECT_BINARY_DIR}/cmake/vesk-config-version.cmake
  ${CMAKE_CURRENT_LIST_DIR}/vesk-libbsd.cmake
  DESTINATION ${VESK_CMAKE_INSTALL_DIR} COMPONENT library)

# The pkg-config file, written when the tree is configured.  With the
# static library alone, libbsd is a public requirement: a plain
# `pkg-config --libs vesk` must link it.  With the shared library beside
# it, -lvesk links libvesk.so, which brings libbsd itself, so libbsd is
# only for `pkg-config --static`.  It always names libvesk, the library
# of a single-config tree and the Release one of a multi-config tree.
#
# Relocatable by default: the prefix is the file's own folder
# (${pcfiledir}) and the way up from it, so the install may go to any
# --prefix and be moved.  VESK_PC_RELOCATABLE=OFF names CMAKE_INSTALL_PREFIX
# instead, as a distribution's package does (debian/rules): pkg-config
# then drops the paths that are its system directories (/usr/include,
# /usr/lib/...).
option(VESK_PC_RELOCATABLE "vesk.pc finds the prefix from its own folder (\${pcfiledir})" ON)
set(VESK_PC_URL "" CACHE STRING "The URL: field of vesk.pc, where vesk is published (empty: no URL field)")
if(VESK_PC_RELOCATABLE AND NOT IS_ABSOLUTE "${VESK_PKGCONFIG_INSTALL_DIR}")
  file(RELATIVE_PATH vesk_pc_up /prefix/${VESK_PKGCONFIG_INSTALL_DIR} /prefix)
  string(REGEX REPLACE "/$" "" vesk_pc_up "${vesk_pc_up}")
  set(VESK_PC_PREFIX "\${pcfiledir}/${vesk_pc_up}")
else()
  set(VESK_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
endif()
foreach(dir LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${dir}}")
    set(VESK_PC_${dir} "${CMAKE_INSTALL_${dir}}")
  else()
    set(VESK_PC_${dir} "\${prefix}/${CMAKE_INSTALL_${dir}}")
  endif()
endforeach()
if(VESK_PC_URL STREQUAL "")
  set(VESK_PC_URL_FIELD "")
else()
  set(VESK_PC_URL_FIELD "URL: ${VESK_PC_URL}\n")
endif()
if(TARGET vesk_shared)
  set(VESK_PC_REQUIRES "Requires.private")
else()
  set(VESK_PC_REQUIRES "Requires")
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/vesk.pc.in ${PROJECT_BINARY_DIR}/cmake/vesk.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/cmake/vesk.pc
  DESTINATION ${VESK_PKGCONFIG_INSTALL_DIR} COMPONENT library)

# --- the programs (component "programs", only on request) -----------------
# Generic names (greetings, fnsort, copy_loops, ...) stay out of PATH: the
# programs go to LIBEXECDIR/vesk, and the command `vesk NAME` runs them.

if(VESK_BUILD_PROGRAMS)
  set(VESK_INSTALLED_PROGRAMS ${VESK_PROGRAMS} darray_check plugin_check)
  if(VESK_BUILD_HDL)
    list(APPEND VESK_INSTALLED_PROGRAMS hello_sim)
  endif()
  set(VESK_PROGRAM_INSTALL_DIR ${CMAKE_INSTALL_LIBEXECDIR}/vesk)
  install(TARGETS ${VESK_INSTALLED_PROGRAMS}
    RUNTIME DESTINATION ${VESK_PROGRAM_INSTALL_DIR}
    COMPONENT programs EXCLUDE_FROM_ALL)
  install(TARGETS textfx
    LIBRARY DESTINATION ${VESK_PROGRAM_INSTALL_DIR}/build
    COMPONENT programs EXCLUDE_FROM_ALL)

  # The command finds the programs relative to its own directory, so a
  # moved prefix keeps working.
  if(IS_ABSOLUTE "${VESK_PROGRAM_INSTALL_DIR}" OR IS_ABSOLUTE "${CMAKE_INSTALL_BINDIR}")
    message(FATAL_ERROR "the vesk command needs relative CMAKE_INSTALL_BINDIR and CMAKE_INSTALL_LIBEXECDIR")
  endif()
  file(RELATIVE_PATH VESK_BIN_TO_PROGRAMS
    /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${VESK_PROGRAM_INSTALL_DIR})
  configure_file(${CMAKE_CURRENT_LIST_DIR}/vesk.in ${PROJECT_BINARY_DIR}/cmake/vesk @ONLY)
  install(PROGRAMS ${PROJECT_BINARY_DIR}/cmake/vesk
    DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT programs EXCLUDE_FROM_ALL)
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/vesk.1
    DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT programs EXCLUDE_FROM_ALL)
endif()

# --- uninstall ------------------------------------------------------------
# Removes what the last `cmake --install` from this tree recorded.  Only
# for vesk's own build: a target of that name in a consumer's build is the
# consumer's.
if(PROJECT_IS_TOP_LEVEL)
  add_custom_target(uninstall
    COMMAND ${CMAKE_COMMAND} -DMANIFEST=${PROJECT_BINARY_DIR}/install_manifest.txt
            -P ${CMAKE_CURRENT_LIST_DIR}/VeskUninstall.cmake
    COMMENT "Removing the files of the last install (install_manifest.txt)"
    VERBATIM)
endif()
