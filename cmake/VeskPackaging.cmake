# SPDX-License-Identifier: MIT
# Archives made by CPack from the install rules (cmake/VeskInstall.cmake),
# in a build tree of the top-level project:
#
#   cpack -G TGZ     one binary archive vesk-VERSION-Linux.tar.gz of the
#                    library, the shared library (with VESK_SHARED=ON) and
#                    the programs
#   cpack --config CPackSourceConfig.cmake
#                    the source archive vesk-VERSION.tar.gz
#
# The Debian packages come from debian/ (dpkg-buildpackage), not from here.

set(CPACK_PACKAGE_NAME vesk)
set(CPACK_PACKAGE_VENDOR "the vesk authors")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR TGZ)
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
# One archive of all components, its files under vesk-VERSION-Linux/ as in
# the source archive.
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)

include(CPack)
