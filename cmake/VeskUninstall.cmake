# SPDX-License-Identifier: MIT
# cmake -DMANIFEST=build/install_manifest.txt -P VeskUninstall.cmake
#
# Removes every file that the last install from a build tree recorded: the
# manifest of the default install and those of single components
# (install_manifest_programs.txt, ...) beside it.  Folders of vesk's own
# (include/vesk, lib/cmake/vesk, libexec/vesk, share/doc/vesk, ...) that
# are left empty go too; shared ones (bin, lib, share/man/man3) stay.
cmake_minimum_required(VERSION 3.25)

get_filename_component(dir "${MANIFEST}" DIRECTORY)
file(GLOB manifests "${dir}/install_manifest.txt" "${dir}/install_manifest_*.txt")
if(NOT manifests)
  message(STATUS "Nothing to uninstall: no install_manifest.txt in ${dir}")
  return()
endif()

set(removed 0)
set(folders)
foreach(manifest IN LISTS manifests)
  file(STRINGS "${manifest}" files)
  foreach(file IN LISTS files)
    if(IS_SYMLINK "${file}" OR EXISTS "${file}")
      file(REMOVE "${file}")
      math(EXPR removed "${removed} + 1")
      get_filename_component(folder "${file}" DIRECTORY)
      list(APPEND folders "${folder}")
    endif()
  endforeach()
  file(REMOVE "${manifest}")
endforeach()

# Deepest folders first, so libexec/vesk/build goes before libexec/vesk.
list(REMOVE_DUPLICATES folders)
list(SORT folders ORDER DESCENDING)
foreach(folder IN LISTS folders)
  while(folder MATCHES "/vesk(/|$)")
    file(GLOB left "${folder}/*")
    if(left OR NOT IS_DIRECTORY "${folder}")
      break()
    endif()
    file(REMOVE_RECURSE "${folder}")
    get_filename_component(folder "${folder}" DIRECTORY)
  endwhile()
endforeach()
message(STATUS "Uninstalled ${removed} files")
