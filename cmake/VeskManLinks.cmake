# SPDX-License-Identifier: MIT
# cmake -DMAN3=DIR "-DPAGES=page.3;..." -P VeskManLinks.cmake
#
# Writes the manual's section 3 into DIR afresh: each topic page as it is,
# and for every other name its NAME section lists (.Nm lines) a symbolic
# link NAME.3 to the topic page, as Debian's C libraries ship one page per
# topic.  man DArray_push then shows vesk_darray(3), and mandb records the
# name with the page's one-line description for whatis and apropos.  The
# links are relative, so they hold in the build tree, in an install and in
# a package.  A name listed by two pages is an error: one of the links
# would be lost.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${MAN3}")
file(MAKE_DIRECTORY "${MAN3}")
set(linked)
foreach(page IN LISTS PAGES)
  get_filename_component(name "${page}" NAME)
  get_filename_component(topic "${page}" NAME_WE)
  file(COPY_FILE "${page}" "${MAN3}/${name}")
  file(STRINGS "${page}" lines)
  set(in_name NO)
  foreach(line IN LISTS lines)
    if(line MATCHES "^\\.Sh ")
      if(line STREQUAL ".Sh NAME")
        set(in_name YES)
      else()
        set(in_name NO)
      endif()
    elseif(in_name AND line MATCHES "^\\.Nm ([A-Za-z_][A-Za-z0-9_]*)")
      set(alias "${CMAKE_MATCH_1}")
      if(NOT alias STREQUAL topic)
        if(alias IN_LIST linked)
          message(FATAL_ERROR "${alias} is named by two man pages (the second is ${name})")
        endif()
        list(APPEND linked "${alias}")
        file(CREATE_LINK "${name}" "${MAN3}/${alias}.3" SYMBOLIC)
      endif()
    endif()
  endforeach()
endforeach()
