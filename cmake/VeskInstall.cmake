# SPDX-License-Identifier: MIT
# Install rules for the whole tree, included once from the top-level
# CMakeLists.txt after every subdirectory has defined its targets.
#
#   cmake --install build --prefix P
#       libvesk for consumers: P/lib/libvesk.a, P/include/vesk/*.h (with
#       the generated version.h), P/lib/pkgconfig/vesk.pc, the CMake package
#       P/lib/cmake/vesk (find_package(vesk CONFIG REQUIRED) gives the
#       target vesk::vesk), P/share/doc/vesk/LICENSE and the reference's
#       man pages, P/share/man/man3 (man DArray_push).
#   cmake --install build --prefix P --component programs
#       the programs (hello_sim included) into P/bin and the text plug-in
#       into P/lib/vesk/build.
#
# plugin_check opens "build/libtextfx.so" relative to its working directory,
# so the plug-in is installed under a directory named build and an installed
# plugin_check is run from the directory above it:
#   cd P/lib/vesk && P/bin/plugin_check
#
# The prefix given at install time is the one that counts.  The CMake files
# find the prefix from their own location, so an installed tree may be
# moved; the .pc file names the prefix (pkg-config --define-prefix finds a
# moved one).

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(VESK_CMAKE_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/vesk)
set(VESK_PKGCONFIG_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# --- the library ----------------------------------------------------------

install(TARGETS vesk vesk_diag EXPORT vesk-targets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT library)

# The public headers (list_links.h is the library's own) and the generated
# version header.
set(VESK_PUBLIC_HEADERS diag darray list list_sorting darray_sorting)
list(TRANSFORM VESK_PUBLIC_HEADERS PREPEND ${PROJECT_SOURCE_DIR}/src/vesk/)
list(TRANSFORM VESK_PUBLIC_HEADERS APPEND .h)
install(FILES ${VESK_PUBLIC_HEADERS} ${VESK_GENERATED_INCLUDE_DIR}/vesk/version.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/vesk COMPONENT library)

# The man pages of the reference (cmake/VeskDocs.cmake): a page per header
# topic and a symbolic link to it for each function and macro it names.
if(TARGET docs)
  # A tree built only in part (scripts/tour builds the programs alone) has
  # no reference yet: say so rather than install without the man pages.
  install(CODE "
    if(NOT IS_DIRECTORY \"${PROJECT_BINARY_DIR}/docs/man/man3\")
      message(FATAL_ERROR \"The reference is not built: run cmake --build ${PROJECT_BINARY_DIR} (target docs) before installing.\")
    endif()" COMPONENT library)
  install(DIRECTORY ${PROJECT_BINARY_DIR}/docs/man/man3/
    DESTINATION ${CMAKE_INSTALL_MANDIR}/man3 COMPONENT library)
endif()

install(FILES ${PROJECT_SOURCE_DIR}/LICENSE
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

# The pkg-config file.  libvesk is a static library only, so libbsd is a
# public requirement: a plain `pkg-config --libs vesk` must link it.  The
# paths are absolute and name the prefix the install is made to (the
# --prefix of `cmake --install`, known only then), so pkg-config drops them
# when they are its system directories (/usr/include, /usr/lib/...).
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
set(VESK_PC_PREFIX "@VESK_PC_PREFIX@") # filled in at install time
configure_file(${CMAKE_CURRENT_LIST_DIR}/vesk.pc.in ${PROJECT_BINARY_DIR}/cmake/vesk.pc.in @ONLY)
# Each install writes its own copy (parallel installs to different
# prefixes must not share one file), then installs it.
if(IS_ABSOLUTE "${VESK_PKGCONFIG_INSTALL_DIR}")
  set(vesk_pc_destination "${VESK_PKGCONFIG_INSTALL_DIR}")
else()
  set(vesk_pc_destination "\${CMAKE_INSTALL_PREFIX}/${VESK_PKGCONFIG_INSTALL_DIR}")
endif()
install(CODE "
  set(VESK_PC_PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
  string(MD5 vesk_pc_key \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
  set(vesk_pc_dir \"${PROJECT_BINARY_DIR}/cmake/install-\${vesk_pc_key}\")
  configure_file(\"${PROJECT_BINARY_DIR}/cmake/vesk.pc.in\" \"\${vesk_pc_dir}/vesk.pc\" @ONLY)
  file(INSTALL DESTINATION \"${vesk_pc_destination}\" TYPE FILE FILES \"\${vesk_pc_dir}/vesk.pc\")
  file(REMOVE_RECURSE \"\${vesk_pc_dir}\")
  " COMPONENT library)

# --- the programs (component "programs", only on request) -----------------

if(VESK_BUILD_PROGRAMS)
  set(VESK_INSTALLED_PROGRAMS ${VESK_PROGRAMS} darray_check plugin_check)
  if(VESK_BUILD_HDL)
    list(APPEND VESK_INSTALLED_PROGRAMS hello_sim)
  endif()
  install(TARGETS ${VESK_INSTALLED_PROGRAMS}
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
    COMPONENT programs EXCLUDE_FROM_ALL)
  install(TARGETS textfx
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/vesk/build
    COMPONENT programs EXCLUDE_FROM_ALL)
endif()
