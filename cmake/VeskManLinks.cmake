# SPDX-License-Identifier: MIT
# cmake -DMAN3=DIR -P VeskManLinks.cmake
#
# Doxygen writes a page per function, macro and type as a one-line roff
# include (".so man3/darray.h.3"), which man resolves from the top of a
# manual tree only: `man -l build/docs/man/man3/DArray_push.3` from anywhere
# else finds nothing and shows an empty page.  Each such page becomes a copy
# of its header's page instead, which man -l, man with MANPATH and an
# installed tree all read.  (Not a symbolic link: the next Doxygen run would
# write its one-line page through the link, over the header's page.)
file(GLOB pages LIST_DIRECTORIES false "${MAN3}/*.3")
foreach(page IN LISTS pages)
  file(READ "${page}" text)
  if(text MATCHES "^\\.so man3/([^/\n]+\\.3)\n?$")
    set(target "${CMAKE_MATCH_1}")
    get_filename_component(dir "${page}" DIRECTORY)
    file(COPY_FILE "${dir}/${target}" "${page}")
  endif()
endforeach()
