# SPDX-License-Identifier: MIT
# The library reference, made by Doxygen from the contract comments of the
# public headers: the target `docs` writes HTML (build/docs/html/index.html)
# and man pages of section 3 (build/docs/man/man3: one per header, and one
# per public function, macro, type and variable that sources its header's
# page), and cmake --install puts the man pages under share/man/man3 with the
# library.  The headers are the reference in the tree; nothing generated is
# committed.
#
# Any warning fails the target: a public declaration without a contract
# comment, or a reference that leads nowhere.  Names ending in an underscore
# are the headers' private helpers and stay out; so does list_links.h, which
# is internal to the library's bodies.

option(VESK_BUILD_DOCS "Build the reference (HTML and man pages) with Doxygen" ${PROJECT_IS_TOP_LEVEL})
if(NOT VESK_BUILD_DOCS)
  return()
endif()

find_package(Doxygen REQUIRED doxygen)

set(DOXYGEN_PROJECT_NAME vesk)
set(DOXYGEN_PROJECT_NUMBER ${PROJECT_VERSION})
set(DOXYGEN_PROJECT_BRIEF
  "libvesk: a growable pointer array, a doubly linked string list, their sorts; diagnostics and check harness")
set(DOXYGEN_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/docs)
# Names as the headers are included: vesk/darray.h, suites/minunit.h.
set(DOXYGEN_FULL_PATH_NAMES YES)
set(DOXYGEN_STRIP_FROM_PATH ${PROJECT_SOURCE_DIR}/src ${VESK_GENERATED_INCLUDE_DIR} ${PROJECT_SOURCE_DIR})
set(DOXYGEN_STRIP_FROM_INC_PATH ${PROJECT_SOURCE_DIR}/src ${VESK_GENERATED_INCLUDE_DIR})
set(DOXYGEN_OPTIMIZE_OUTPUT_FOR_C YES)
# typedef struct DArray { ... } DArray: one type, documented once.
set(DOXYGEN_TYPEDEF_HIDES_STRUCT YES)
set(DOXYGEN_JAVADOC_AUTOBRIEF YES)
set(DOXYGEN_EXTRACT_ALL NO)
# The five inline array operations are static functions of darray.h.
set(DOXYGEN_EXTRACT_STATIC YES)
set(DOXYGEN_EXCLUDE_SYMBOLS "*_")
set(DOXYGEN_SORT_MEMBER_DOCS NO)
set(DOXYGEN_SOURCE_BROWSER YES)
set(DOXYGEN_ENABLE_PREPROCESSING YES)
set(DOXYGEN_MACRO_EXPANSION NO)
set(DOXYGEN_SEARCH_INCLUDES NO)
set(DOXYGEN_GENERATE_HTML YES)
set(DOXYGEN_GENERATE_TREEVIEW YES)
set(DOXYGEN_GENERATE_LATEX NO)
set(DOXYGEN_GENERATE_MAN YES)
set(DOXYGEN_MAN_EXTENSION .3)
set(DOXYGEN_MAN_LINKS YES)
set(DOXYGEN_HAVE_DOT NO)
set(DOXYGEN_QUIET YES)
set(DOXYGEN_WARN_IF_UNDOCUMENTED YES)
set(DOXYGEN_WARN_NO_PARAMDOC NO)
set(DOXYGEN_WARN_AS_ERROR FAIL_ON_WARNINGS)

set(VESK_DOCUMENTED_HEADERS
  ${PROJECT_SOURCE_DIR}/src/vesk/diag.h
  ${PROJECT_SOURCE_DIR}/src/vesk/darray.h
  ${PROJECT_SOURCE_DIR}/src/vesk/darray_sorting.h
  ${PROJECT_SOURCE_DIR}/src/vesk/list.h
  ${PROJECT_SOURCE_DIR}/src/vesk/list_sorting.h
  ${VESK_GENERATED_INCLUDE_DIR}/vesk/version.h
  ${PROJECT_SOURCE_DIR}/suites/minunit.h)

doxygen_add_docs(docs ${VESK_DOCUMENTED_HEADERS}
  ALL USE_STAMP_FILE
  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
  COMMENT "Writing the reference (HTML and man pages) into ${CMAKE_BINARY_DIR}/docs")
