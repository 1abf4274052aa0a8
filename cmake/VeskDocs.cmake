# SPDX-License-Identifier: MIT
# The library reference:
#
#   build/docs/man/man3/         the man pages of section 3 (target
#       vesk_man, part of every build): one page per header topic
#       (docs/man/*.3, written in mdoc) and a symbolic link to it for every
#       name its NAME section lists (VeskManLinks.cmake).
#   build/docs/html/index.html   Doxygen's HTML of the installed headers'
#       contract comments (target docs, built on request: by the packaging
#       tests that read it, by CI and by the Debian package), with
#       docs/reference.md as its main page and the learner pages of docs/
#       (and their pictures) as related pages, so the reference and the
#       pages are one site.  A plain build needs no Doxygen.
#
# The man pages are written by hand rather than generated: Doxygen's man
# output is a page per header titled with the header's path, without the
# LIBRARY, RETURN VALUES, EXAMPLES and SEE ALSO sections a C programmer
# looks for.  The headers stay the contract; the packaging tests hold each
# page to its header (every function in NAME and SYNOPSIS, each prototype
# as the header declares it, every report text the header names) and
# compile and run its EXAMPLES.
#
# Any Doxygen warning fails the target docs: a public declaration without a
# contract comment, or a reference that leads nowhere.  Names ending in an
# underscore are the headers' private helpers and stay out; so do
# list_links.h, which is internal to the library's bodies, and
# suites/minunit.h, which is not installed.

option(VESK_BUILD_DOCS "Build the reference (the man pages; the HTML with the target docs)" ${PROJECT_IS_TOP_LEVEL})
if(NOT VESK_BUILD_DOCS)
  return()
endif()

# The man pages: the topic pages as they are, and a link per name.
set(VESK_MAN_PAGES libvesk vesk_diag vesk_darray vesk_darray_sorting vesk_list vesk_list_sorting)
list(TRANSFORM VESK_MAN_PAGES PREPEND ${PROJECT_SOURCE_DIR}/docs/man/)
list(TRANSFORM VESK_MAN_PAGES APPEND .3)
set(VESK_MAN3_DIR ${PROJECT_BINARY_DIR}/docs/man/man3)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/docs/man.stamp
  COMMAND ${CMAKE_COMMAND} -DMAN3=${VESK_MAN3_DIR} "-DPAGES=${VESK_MAN_PAGES}"
          -P ${PROJECT_SOURCE_DIR}/cmake/VeskManLinks.cmake
  COMMAND ${CMAKE_COMMAND} -E touch ${PROJECT_BINARY_DIR}/docs/man.stamp
  DEPENDS ${VESK_MAN_PAGES} ${PROJECT_SOURCE_DIR}/cmake/VeskManLinks.cmake
  COMMENT "Writing the man pages into ${VESK_MAN3_DIR}"
  VERBATIM)
add_custom_target(vesk_man ALL DEPENDS ${PROJECT_BINARY_DIR}/docs/man.stamp)

# The HTML needs Doxygen, which the test suite requires (its reference
# tests read the HTML); a build without the tests makes the HTML only when
# Doxygen is there.
if(VESK_BUILD_TESTS)
  find_package(Doxygen REQUIRED doxygen)
else()
  find_package(Doxygen OPTIONAL_COMPONENTS doxygen)
endif()
if(NOT DOXYGEN_FOUND)
  message(STATUS "Doxygen not found: no target docs (the HTML reference); the man pages are built")
  return()
endif()
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(DOXYGEN_PROJECT_NAME libvesk)
set(DOXYGEN_PROJECT_NUMBER ${PROJECT_VERSION})
set(DOXYGEN_PROJECT_BRIEF
  "A growable pointer array, a doubly linked string list, their sorts, and the reports they write")
set(DOXYGEN_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/docs)
# The installed headers, as a consumer includes them: one folder vesk/
# (the generated version.h lives in the build tree, the others in src/, and
# Doxygen would show two).  Doxygen reads a copy of them in
# build/docs/include/vesk, so its warnings name that copy: the line numbers
# are the source's.
set(DOXYGEN_FULL_PATH_NAMES YES)
set(VESK_DOCS_INCLUDE_DIR ${PROJECT_BINARY_DIR}/docs/include)
set(DOXYGEN_STRIP_FROM_PATH ${VESK_DOCS_INCLUDE_DIR} ${PROJECT_BINARY_DIR}/docs/pages)
set(DOXYGEN_STRIP_FROM_INC_PATH ${VESK_DOCS_INCLUDE_DIR})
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
# No date on the pages: two builds of one version give the same files.
set(DOXYGEN_HTML_TIMESTAMP NO)
set(DOXYGEN_GENERATE_TREEVIEW YES)
set(DOXYGEN_GENERATE_LATEX NO)
set(DOXYGEN_GENERATE_MAN NO)
set(DOXYGEN_HAVE_DOT NO)
set(DOXYGEN_QUIET YES)
set(DOXYGEN_WARN_IF_UNDOCUMENTED YES)
set(DOXYGEN_WARN_NO_PARAMDOC NO)
set(DOXYGEN_WARN_AS_ERROR FAIL_ON_WARNINGS)

# The pages of docs/: the main page first, then the learner pages in the
# order of the map (docs/README.md).  They link files as they stand in the
# tree; Doxygen reads a copy in build/docs/pages/docs in which
# vesk_doc_page.py has made those links the reference's own.
set(VESK_DOCS_PAGES_DIR ${PROJECT_BINARY_DIR}/docs/pages)
set(VESK_DOC_PAGES)
foreach(name IN ITEMS reference README learning-path teaching containers plugin console techniques output
    hardware performance reliability)
  set(page ${PROJECT_SOURCE_DIR}/docs/${name}.md)
  set(copy ${VESK_DOCS_PAGES_DIR}/docs/${name}.md)
  add_custom_command(OUTPUT ${copy}
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/cmake/vesk_doc_page.py ${page} ${copy}
    DEPENDS ${page} ${PROJECT_SOURCE_DIR}/cmake/vesk_doc_page.py
    VERBATIM)
  list(APPEND VESK_DOC_PAGES ${copy})
endforeach()
set(DOXYGEN_USE_MDFILE_AS_MAINPAGE ${VESK_DOCS_PAGES_DIR}/docs/reference.md)
set(DOXYGEN_IMAGE_PATH ${PROJECT_SOURCE_DIR}/docs/img)

set(VESK_DOCUMENTED_HEADERS)
foreach(header IN LISTS VESK_PUBLIC_HEADERS)
  get_filename_component(name ${header} NAME)
  set(copy ${VESK_DOCS_INCLUDE_DIR}/vesk/${name})
  add_custom_command(OUTPUT ${copy}
    COMMAND ${CMAKE_COMMAND} -E copy ${header} ${copy}
    DEPENDS ${header}
    VERBATIM)
  list(APPEND VESK_DOCUMENTED_HEADERS ${copy})
endforeach()

# doxygen_add_docs writes the configuration (build/Doxyfile.docs_doxygen)
# and a bare Doxygen run; the target docs runs it on an emptied output
# folder, so that no page of an earlier run (of a header since left out)
# stays in the site.
doxygen_add_docs(docs_doxygen ${VESK_DOCUMENTED_HEADERS} ${VESK_DOC_PAGES}
  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
set(VESK_DOXYFILE ${PROJECT_BINARY_DIR}/Doxyfile.docs_doxygen)
file(GLOB VESK_DOC_IMAGES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/img/*.png)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/docs/html.stamp
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${PROJECT_BINARY_DIR}/docs/html
  COMMAND ${DOXYGEN_EXECUTABLE} ${VESK_DOXYFILE}
  COMMAND ${CMAKE_COMMAND} -E touch ${PROJECT_BINARY_DIR}/docs/html.stamp
  DEPENDS ${VESK_DOCUMENTED_HEADERS} ${VESK_DOC_PAGES} ${VESK_DOC_IMAGES} ${VESK_DOXYFILE}
  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
  COMMENT "Writing the reference (HTML) into ${PROJECT_BINARY_DIR}/docs/html"
  VERBATIM)

# The whole reference: the HTML and the man pages.
add_custom_target(docs DEPENDS ${PROJECT_BINARY_DIR}/docs/html.stamp vesk_man)
