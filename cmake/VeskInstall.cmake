# SPDX-License-Identifier: MIT
# Install rules for the whole tree, included once from the top-level
# CMakeLists.txt after every subdirectory has defined its targets.
#
#   cmake --install build --prefix P
#       libvesk for consumers: P/lib/libvesk.a, P/include/vesk/*.h,
#       P/lib/pkgconfig/vesk.pc and the CMake package P/lib/cmake/vesk
#       (find_package(vesk CONFIG REQUIRED) gives the target vesk::vesk),
#       and the reference's man pages, P/share/man/man3 (man DArray_push).
#   cmake --install build --prefix P --component programs
#       the programs into P/bin and the text plug-in into P/lib/vesk/build.
#
# plugin_check opens "build/libtextfx.so" relative to its working directory,
# so the plug-in is installed under a directory named build and an installed
# plugin_check is run from the directory above it:
#   cd P/lib/vesk && P/bin/plugin_check
#
# Everything installed refers to the prefix relatively (the .pc file through
# ${pcfiledir}, the CMake files through their own location), so the prefix
# given at install time is the one that counts and an installed tree may be
# moved.

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(VESK_CMAKE_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/vesk)
set(VESK_PKGCONFIG_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# --- the library ----------------------------------------------------------

install(TARGETS vesk EXPORT vesk-targets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT library)

# The public headers; a module's header is installed once it exists, as the
# library picks up each module body once it exists.
set(VESK_PUBLIC_HEADERS diag darray list list_sorting darray_sorting)
set(vesk_header_files)
foreach(header ${VESK_PUBLIC_HEADERS})
  if(EXISTS ${PROJECT_SOURCE_DIR}/src/vesk/${header}.h)
    list(APPEND vesk_header_files ${PROJECT_SOURCE_DIR}/src/vesk/${header}.h)
  endif()
endforeach()
install(FILES ${vesk_header_files}
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/vesk COMPONENT library)

# The man pages of the reference (cmake/VeskDocs.cmake): a page per header
# and a page per public function, macro, type and variable, which sources
# its header's page; the check harness (suites/minunit.h) is not installed,
# so neither are its pages.  Doxygen also writes pages for the record fields (end,
# max, count, ...); they are left out, as such names would hide the
# system's own pages of section 3 (end(3)).
if(TARGET docs)
  install(DIRECTORY ${CMAKE_BINARY_DIR}/docs/man/man3/
    DESTINATION ${CMAKE_INSTALL_MANDIR}/man3 COMPONENT library
    FILES_MATCHING
      REGEX "/[A-Z][A-Za-z0-9_]*\\.3$"
      REGEX "/[a-z_]+\\.h\\.3$"
      REGEX "/merge2\\.3$"
    PATTERN "SUITE_*" EXCLUDE
    PATTERN "minunit.h.3" EXCLUDE)
endif()

# libbsd comes through pkg-config's imported target PkgConfig::LIBBSD, which
# the export names but cannot define: the package configuration looks it up
# again on the consumer's side (and the .pc file requires libbsd) only when
# the library links it.
get_target_property(vesk_link_libraries vesk LINK_LIBRARIES)
if("PkgConfig::LIBBSD" IN_LIST vesk_link_libraries)
  set(VESK_NEEDS_LIBBSD TRUE)
  set(VESK_PC_REQUIRES_PRIVATE "Requires.private: libbsd")
else()
  set(VESK_NEEDS_LIBBSD FALSE)
  set(VESK_PC_REQUIRES_PRIVATE "")
endif()

# The CMake package: vesk-config.cmake, its version file and the exported
# target vesk::vesk.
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

# The pkg-config file, with the prefix found from the file's own place.
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}" OR IS_ABSOLUTE "${CMAKE_INSTALL_INCLUDEDIR}")
  set(VESK_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
  set(VESK_PC_LIBDIR "${CMAKE_INSTALL_FULL_LIBDIR}")
  set(VESK_PC_INCLUDEDIR "${CMAKE_INSTALL_FULL_INCLUDEDIR}")
else()
  file(RELATIVE_PATH vesk_pc_up /${VESK_PKGCONFIG_INSTALL_DIR} /)
  string(REGEX REPLACE "/$" "" vesk_pc_up "${vesk_pc_up}")
  set(VESK_PC_PREFIX "\${pcfiledir}/${vesk_pc_up}")
  set(VESK_PC_LIBDIR "\${prefix}/${CMAKE_INSTALL_LIBDIR}")
  set(VESK_PC_INCLUDEDIR "\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}")
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/vesk.pc.in
  ${PROJECT_BINARY_DIR}/cmake/vesk.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/cmake/vesk.pc
  DESTINATION ${VESK_PKGCONFIG_INSTALL_DIR} COMPONENT library)

# --- the programs (component "programs", only on request) -----------------

set(VESK_INSTALLED_PROGRAMS ${VESK_BUILT_PROGRAMS})
foreach(program darray_check plugin_check)
  if(TARGET ${program})
    list(APPEND VESK_INSTALLED_PROGRAMS ${program})
  endif()
endforeach()
if(VESK_INSTALLED_PROGRAMS)
  install(TARGETS ${VESK_INSTALLED_PROGRAMS}
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
    COMPONENT programs EXCLUDE_FROM_ALL)
endif()

# The plug-in: whichever shared library or module the plugin folder builds.
if(EXISTS ${PROJECT_SOURCE_DIR}/plugin/CMakeLists.txt)
  get_property(vesk_plugin_targets DIRECTORY ${PROJECT_SOURCE_DIR}/plugin
    PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${vesk_plugin_targets})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "MODULE_LIBRARY" OR type STREQUAL "SHARED_LIBRARY")
      install(TARGETS ${target}
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/vesk/build
        COMPONENT programs EXCLUDE_FROM_ALL)
    endif()
  endforeach()
endif()
