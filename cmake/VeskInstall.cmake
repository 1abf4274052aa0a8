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
#
# Components: "library" (the development files), "runtime" (the shared
# library's files, with VESK_SHARED=ON) and "programs" (only on request).
# cmake/VeskPackaging.cmake makes a Debian package of each.
#
# plugin_check opens "build/libtextfx.so" relative to its working directory,
# so the plug-in is installed as P/libexec/vesk/build/libtextfx.so and
# `vesk plugin_check` starts it from P/libexec/vesk.
#
# The prefix given at install time is the one that counts.  The CMake files
# find the prefix from their own location, so an installed tree may be
# moved; the .pc file names the prefix (pkg-config --define-prefix finds a
# moved one); the vesk command finds the programs from its own location.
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

# The public headers (list_links.h is the library's own) and the generated
# version header.
set(VESK_PUBLIC_HEADERS diag darray list list_sorting darray_sorting)
list(TRANSFORM VESK_PUBLIC_HEADERS PREPEND ${PROJECT_SOURCE_DIR}/src/vesk/)
list(TRANSFORM VESK_PUBLIC_HEADERS APPEND .h)
install(FILES ${VESK_PUBLIC_HEADERS} ${VESK_GENERATED_INCLUDE_DIR}/vesk/version.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/vesk COMPONENT library)

# The man pages of the reference (cmake/VeskDocs.cmake): a page per header
# topic and a symbolic link to it for each function and macro it names.
if(VESK_BUILD_DOCS AND TARGET docs) # not a consumer's own target docs
  # A tree built only in part (scripts/tour builds the programs alone) has
  # no reference yet: say so rather than install without the man pages.
  install(CODE "
    if(NOT IS_DIRECTORY \"${PROJECT_BINARY_DIR}/docs/man/man3\")
      message(FATAL_ERROR \"The reference is not built: run cmake --build ${PROJECT_BINARY_DIR} (target docs) before installing.\")
    endif()" COMPONENT library)
  install(DIRECTORY ${PROJECT_BINARY_DIR}/docs/man/man3/
    DESTINATION ${CMAKE_INSTALL_MANDIR}/man3 COMPONENT library)
endif()

install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/CHANGELOG.md
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/vesk COMPONENT library)

# The CMake package: vesk-config.cmake, its version file and the exported
# targets vesk::vesk and vesk::diag.  The library links libbsd through
# pkg-config's imported target PkgConfig::VESK_LIBBSD, which the export
# names but cannot define: the package configuration makes it again on the
# consumer's side.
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
  DESTINATION ${VESK_CMAKE_INSTALL_DIR} COMPONENT library)

# The pkg-config file.  With the static library alone, libbsd is a public
# requirement: a plain `pkg-config --libs vesk` must link it.  With the
# shared library beside it, -lvesk links libvesk.so, which brings libbsd
# itself, so libbsd is only for `pkg-config --static`.  The paths are
# absolute and name the prefix the install is made to (the --prefix of
# `cmake --install`, known only then), so pkg-config drops them when they
# are its system directories (/usr/include, /usr/lib/...).
set(VESK_PC_URL "" CACHE STRING
  "The URL: field of vesk.pc, where vesk is published (empty: the installed documentation folder)")
foreach(dir LIBDIR INCLUDEDIR DATAROOTDIR)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${dir}}")
    set(VESK_PC_${dir} "${CMAKE_INSTALL_${dir}}")
  else()
    set(VESK_PC_${dir} "\${prefix}/${CMAKE_INSTALL_${dir}}")
  endif()
endforeach()
set(vesk_pc_url "${VESK_PC_URL}")
if(vesk_pc_url STREQUAL "")
  set(vesk_pc_url "file://\${docdir}")
endif()
set(VESK_PC_DOCDIR "${VESK_PC_DATAROOTDIR}/doc/vesk")
if(TARGET vesk_shared)
  set(VESK_PC_REQUIRES "Requires.private")
else()
  set(VESK_PC_REQUIRES "Requires")
endif()
set(VESK_PC_PREFIX "@VESK_PC_PREFIX@") # filled in at install time
set(VESK_PC_LIBRARY "@VESK_PC_LIBRARY@") # and the library's name
configure_file(${CMAKE_CURRENT_LIST_DIR}/vesk.pc.in ${PROJECT_BINARY_DIR}/cmake/vesk.pc.in @ONLY)
# Each install writes its own copy (parallel installs to different
# prefixes must not share one file), then installs it.  A multi-config
# tree's Debug library is libveskd: its install writes a .pc for it only
# into a prefix that has none yet, and any other configuration's install
# writes the plain one, so a prefix with both names the plain library.
if(IS_ABSOLUTE "${VESK_PKGCONFIG_INSTALL_DIR}")
  set(vesk_pc_destination "${VESK_PKGCONFIG_INSTALL_DIR}")
else()
  set(vesk_pc_destination "\${CMAKE_INSTALL_PREFIX}/${VESK_PKGCONFIG_INSTALL_DIR}")
endif()
get_target_property(vesk_debug_postfix vesk DEBUG_POSTFIX)
if(NOT vesk_debug_postfix)
  set(vesk_debug_postfix "")
endif()
install(CODE "
  set(VESK_PC_PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
  set(VESK_PC_LIBRARY vesk)
  set(vesk_pc_write ON)
  if(\"\${CMAKE_INSTALL_CONFIG_NAME}\" STREQUAL \"Debug\" AND NOT \"${vesk_debug_postfix}\" STREQUAL \"\")
    set(VESK_PC_LIBRARY vesk${vesk_debug_postfix})
    if(EXISTS \"\$ENV{DESTDIR}${vesk_pc_destination}/vesk.pc\")
      set(vesk_pc_write OFF)
    endif()
  endif()
  if(vesk_pc_write)
    string(MD5 vesk_pc_key \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
    set(vesk_pc_dir \"${PROJECT_BINARY_DIR}/cmake/install-\${vesk_pc_key}\")
    configure_file(\"${PROJECT_BINARY_DIR}/cmake/vesk.pc.in\" \"\${vesk_pc_dir}/vesk.pc\" @ONLY)
    # Installed afresh: file(INSTALL) would keep a copy written in the same
    # second (the other configuration's) as up to date.
    file(REMOVE \"\$ENV{DESTDIR}${vesk_pc_destination}/vesk.pc\")
    file(INSTALL DESTINATION \"${vesk_pc_destination}\" TYPE FILE FILES \"\${vesk_pc_dir}/vesk.pc\")
    file(REMOVE_RECURSE \"\${vesk_pc_dir}\")
  endif()
  " COMPONENT library)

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
  configure_file(${PROJECT_SOURCE_DIR}/command/vesk.in ${PROJECT_BINARY_DIR}/command/vesk @ONLY)
  install(PROGRAMS ${PROJECT_BINARY_DIR}/command/vesk
    DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT programs EXCLUDE_FROM_ALL)
  install(FILES ${PROJECT_SOURCE_DIR}/command/vesk.1
    DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT programs EXCLUDE_FROM_ALL)
endif()

# --- uninstall ------------------------------------------------------------
# Removes what the last `cmake --install` from this tree recorded.
if(NOT TARGET uninstall)
  add_custom_target(uninstall
    COMMAND ${CMAKE_COMMAND} -DMANIFEST=${PROJECT_BINARY_DIR}/install_manifest.txt
            -P ${CMAKE_CURRENT_LIST_DIR}/VeskUninstall.cmake
    COMMENT "Removing the files of the last install (install_manifest.txt)"
    VERBATIM)
endif()
