# SPDX-License-Identifier: MIT
# The learner's workbench (scripts/practise): builds the project with a
# learner's file in place of one of ours.
#
#   -DVESK_PRACTICE_DIR=DIR    the folder holding the learner's exercises,
#                              DIR/<exercise>/<file name>
#   -DVESK_PRACTICE=NAME;...   which exercises to put in place (default: every
#                              exercise that has a file in DIR)
#
# exercises/exercises.json says which project file each exercise stands in
# for.  Nothing of the source tree is copied or changed: for an exercise,
# <build>/practice-overlay/<exercise>/ mirrors the folder of that file with
# links, the one file linking to the learner's copy.  Then, at the end of
# the configuration, when every target exists:
#   - a target source that is the file, or that includes it by a path
#     relative to its own folder, is compiled from the mirror;
#   - for a header, every target searches the mirror first, so
#     #include "vesk/diag.h" finds the learner's header;
#   - a source that includes the file through an include root (as
#     "programs/fnsort.cpp") finds it in the mirror the same way;
#   - __FILE__ in the mirror is mapped back to the project path, so reports
#     name src/vesk/darray.cpp as ours do (the build tree may lie inside the
#     project, so this map must come after the project's own);
#   - the design hdl/our.v is taken from the mirror (VESK_DESIGN_DIR).
# Each exercise has its own mirror, so moving between exercises in one build
# tree rebuilds what the two swaps touch and nothing else.

if(NOT VESK_PRACTICE_DIR)
  return()
endif()

get_filename_component(VESK_PRACTICE_DIR "${VESK_PRACTICE_DIR}" ABSOLUTE
                       BASE_DIR "${PROJECT_SOURCE_DIR}")
set(vesk_practice_manifest ${PROJECT_SOURCE_DIR}/exercises/exercises.json)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${vesk_practice_manifest})
file(READ ${vesk_practice_manifest} vesk_practice_json)
string(JSON vesk_practice_count LENGTH "${vesk_practice_json}" exercises)
math(EXPR vesk_practice_last "${vesk_practice_count} - 1")

# name -> project-relative file, for every exercise in the manifest.
set(vesk_practice_known)
foreach(i RANGE ${vesk_practice_last})
  string(JSON name GET "${vesk_practice_json}" exercises ${i} name)
  string(JSON file GET "${vesk_practice_json}" exercises ${i} file)
  list(APPEND vesk_practice_known ${name})
  set(vesk_practice_file_${name} ${file})
endforeach()

if(NOT DEFINED VESK_PRACTICE)
  set(VESK_PRACTICE)
  foreach(name IN LISTS vesk_practice_known)
    get_filename_component(base ${vesk_practice_file_${name}} NAME)
    if(EXISTS ${VESK_PRACTICE_DIR}/${name}/${base})
      list(APPEND VESK_PRACTICE ${name})
    endif()
  endforeach()
endif()

# What a mirror links a project file to: the learner's copy when the file
# is another exercise's that is put in place too (two exercises in one
# folder, as suites/ has), else ours.
set(vesk_practice_swapped)
foreach(name IN LISTS VESK_PRACTICE)
  if(name IN_LIST vesk_practice_known)
    get_filename_component(base ${vesk_practice_file_${name}} NAME)
    list(APPEND vesk_practice_swapped ${vesk_practice_file_${name}})
    set(vesk_practice_learner_of_${vesk_practice_file_${name}} ${VESK_PRACTICE_DIR}/${name}/${base})
  endif()
endforeach()
function(vesk_practice_link_source rel out)
  if(rel IN_LIST vesk_practice_swapped)
    set(${out} ${vesk_practice_learner_of_${rel}} PARENT_SCOPE)
  else()
    set(${out} ${PROJECT_SOURCE_DIR}/${rel} PARENT_SCOPE)
  endif()
endfunction()

set(VESK_PRACTICE_OVERLAYS)
foreach(name IN LISTS VESK_PRACTICE)
  if(NOT name IN_LIST vesk_practice_known)
    message(FATAL_ERROR "VESK_PRACTICE: no exercise named '${name}' in exercises/exercises.json")
  endif()
  set(file ${vesk_practice_file_${name}})
  get_filename_component(base ${file} NAME)
  get_filename_component(dir ${file} DIRECTORY)
  set(learner ${VESK_PRACTICE_DIR}/${name}/${base})
  if(NOT EXISTS ${learner})
    message(FATAL_ERROR "VESK_PRACTICE: ${learner} does not exist (scripts/practise start ${name})")
  endif()
  # The mirror of the file's folder, the file itself linking to the learner's.
  set(overlay ${PROJECT_BINARY_DIR}/practice-overlay/${name})
  file(REMOVE_RECURSE ${overlay})
  file(MAKE_DIRECTORY ${overlay}/${dir})
  file(GLOB siblings LIST_DIRECTORIES false ${PROJECT_SOURCE_DIR}/${dir}/*)
  foreach(sibling IN LISTS siblings)
    get_filename_component(sibling_name ${sibling} NAME)
    if(NOT sibling_name STREQUAL base)
      vesk_practice_link_source(${dir}/${sibling_name} linked)
      file(CREATE_LINK ${linked} ${overlay}/${dir}/${sibling_name} SYMBOLIC)
    endif()
  endforeach()
  file(CREATE_LINK ${learner} ${overlay}/${file} SYMBOLIC)
  list(APPEND VESK_PRACTICE_OVERLAYS ${name})
  set(VESK_PRACTICE_OVERLAY_${name} ${overlay})
  if(file STREQUAL "hdl/our.v")
    set(VESK_DESIGN_DIR ${overlay}/hdl)
  endif()
  message(STATUS "Practice: ${file} is ${learner}")
endforeach()

# Mirrors a folder of the project (links to every file in it) inside an overlay.
function(vesk_practice_mirror overlay dir)
  if(EXISTS ${overlay}/${dir})
    return()
  endif()
  file(MAKE_DIRECTORY ${overlay}/${dir})
  file(GLOB files LIST_DIRECTORIES false ${PROJECT_SOURCE_DIR}/${dir}/*)
  foreach(f IN LISTS files)
    get_filename_component(f_name ${f} NAME)
    if(dir STREQUAL "")
      vesk_practice_link_source(${f_name} linked)
    else()
      vesk_practice_link_source(${dir}/${f_name} linked)
    endif()
    file(CREATE_LINK ${linked} ${overlay}/${dir}/${f_name} SYMBOLIC)
  endforeach()
endfunction()

# Every build-system target of a directory and the directories below it.
function(vesk_practice_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    vesk_practice_targets(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Puts one exercise in place in every target (run when all targets exist).
function(vesk_practice_apply name)
  set(file ${vesk_practice_file_${name}})
  set(overlay ${VESK_PRACTICE_OVERLAY_${name}})
  set(ours ${PROJECT_SOURCE_DIR}/${file})
  get_filename_component(base ${file} NAME)
  get_filename_component(ext ${file} LAST_EXT)
  set(is_header FALSE)
  if(ext STREQUAL ".h")
    set(is_header TRUE)
  endif()
  vesk_practice_targets(${PROJECT_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY")
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    get_target_property(target_dir ${target} SOURCE_DIR)
    if(NOT sources)
      continue()
    endif()
    # A header reaches every target that compiles our own sources (not the
    # Verilator runtime, not generated code).
    set(touched FALSE)
    set(new_sources)
    foreach(source IN LISTS sources)
      if(source MATCHES "^\\$<")
        list(APPEND new_sources "${source}")
        continue()
      endif()
      get_filename_component(path ${source} ABSOLUTE BASE_DIR ${target_dir})
      file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${path})
      file(RELATIVE_PATH rel_to_build ${PROJECT_BINARY_DIR} ${path})
      if(is_header AND NOT rel MATCHES "^\\.\\." AND rel_to_build MATCHES "^\\.\\.")
        set(touched TRUE)
      endif()
      set(redirect FALSE)
      if(path STREQUAL ours)
        set(redirect TRUE)
      elseif(EXISTS ${path} AND NOT rel MATCHES "^\\.\\.")
        # A source including the file: relative to its own folder (it must
        # then be compiled from the mirror), or through an include root.
        file(STRINGS ${path} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][^\">]*${base}[\">]")
        foreach(line IN LISTS includes)
          string(REGEX REPLACE ".*[\"<]([^\">]*)[\">].*" "\\1" included "${line}")
          get_filename_component(dir_of_source ${path} DIRECTORY)
          get_filename_component(resolved ${dir_of_source}/${included} REALPATH)
          if(resolved STREQUAL ours)
            set(redirect TRUE)
          endif()
          set(touched TRUE)
        endforeach()
      endif()
      if(redirect)
        get_filename_component(rel_dir ${rel} DIRECTORY)
        vesk_practice_mirror(${overlay} ${rel_dir})
        list(APPEND new_sources ${overlay}/${rel})
        set(touched TRUE)
      else()
        list(APPEND new_sources "${source}")
      endif()
    endforeach()
    if(NOT touched)
      continue()
    endif()
    set_property(TARGET ${target} PROPERTY SOURCES "${new_sources}")
    # The mirrors of the include roots come first: src/ for "vesk/x.h", the
    # file's own folder ("minunit.h"), and the project root ("programs/x.cpp").
    get_filename_component(file_dir ${file} DIRECTORY)
    target_include_directories(${target} BEFORE PRIVATE
      ${overlay}/src ${overlay}/${file_dir} ${overlay})
    # Per source, so that the map comes after the project's own one on the
    # command line (the compiler takes the last that matches).
    foreach(source IN LISTS new_sources)
      if(NOT source MATCHES "^\\$<")
        get_filename_component(path ${source} ABSOLUTE BASE_DIR ${target_dir})
        set_property(SOURCE ${path} TARGET_DIRECTORY ${target} APPEND PROPERTY
                     COMPILE_OPTIONS -fmacro-prefix-map=${overlay}/=)
      endif()
    endforeach()
  endforeach()
endfunction()

# The test binaries of an exercise's checks carry the guard that keeps their
# result out of reach of the programs they start (tests/support/practise_guard.cpp).
function(vesk_practice_guard name)
  string(JSON count LENGTH "${vesk_practice_json}" exercises)
  math(EXPR last "${count} - 1")
  foreach(i RANGE ${last})
    string(JSON n GET "${vesk_practice_json}" exercises ${i} name)
    if(NOT n STREQUAL name)
      continue()
    endif()
    string(JSON targets GET "${vesk_practice_json}" exercises ${i} targets)
    string(JSON target_count LENGTH "${targets}")
    math(EXPR target_last "${target_count} - 1")
    foreach(j RANGE ${target_last})
      string(JSON target GET "${targets}" ${j})
      if(TARGET ${target})
        get_target_property(type ${target} TYPE)
        get_target_property(guarded ${target} VESK_PRACTICE_GUARDED)
        if(type STREQUAL "EXECUTABLE" AND NOT guarded)
          target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/practise_guard.cpp)
          set_property(TARGET ${target} PROPERTY VESK_PRACTICE_GUARDED TRUE)
        endif()
      endif()
    endforeach()
  endforeach()
endfunction()

function(vesk_practice_apply_all)
  foreach(name IN LISTS VESK_PRACTICE_OVERLAYS)
    vesk_practice_apply(${name})
    vesk_practice_guard(${name})
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL vesk_practice_apply_all)
