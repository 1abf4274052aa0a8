# SPDX-License-Identifier: MIT
# cmake -DBUILD_DIR=dir -DAREAS="core;sorting;..." -DCTEST=ctest -P check_labels.cmake
#
# Fails unless every test CTest knows in BUILD_DIR carries exactly one label
# and that label is one of AREAS, and unless every area has a test, so that
# `ctest -L AREA` runs exactly one area.
cmake_minimum_required(VERSION 3.25)

execute_process(
  COMMAND ${CTEST} --test-dir ${BUILD_DIR} --show-only=json-v1
  OUTPUT_VARIABLE json
  ERROR_VARIABLE errors
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "ctest --show-only failed (${status}): ${errors}")
endif()

string(JSON count LENGTH "${json}" tests)
if(count EQUAL 0)
  message(FATAL_ERROR "ctest lists no tests in ${BUILD_DIR}")
endif()
set(faults)
set(used_areas)
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  string(JSON name GET "${json}" tests ${i} name)
  set(labels)
  string(JSON nprops ERROR_VARIABLE no_props LENGTH "${json}" tests ${i} properties)
  if(no_props STREQUAL "NOTFOUND" AND nprops GREATER 0)
    math(EXPR plast "${nprops} - 1")
    foreach(p RANGE ${plast})
      string(JSON pname GET "${json}" tests ${i} properties ${p} name)
      if(pname STREQUAL "LABELS")
        string(JSON nlabels LENGTH "${json}" tests ${i} properties ${p} value)
        math(EXPR llast "${nlabels} - 1")
        foreach(l RANGE ${llast})
          string(JSON label GET "${json}" tests ${i} properties ${p} value ${l})
          list(APPEND labels ${label})
        endforeach()
      endif()
    endforeach()
  endif()
  list(LENGTH labels nlabels)
  if(NOT nlabels EQUAL 1)
    list(APPEND faults "${name}: labels '${labels}', wanted exactly one")
  elseif(NOT labels IN_LIST AREAS)
    list(APPEND faults "${name}: label '${labels}' is not one of the areas")
  else()
    list(APPEND used_areas ${labels})
  endif()
endforeach()
foreach(area ${AREAS})
  if(NOT area IN_LIST used_areas)
    list(APPEND faults "area ${area}: no test carries its label")
  endif()
endforeach()

if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "test labels:\n  ${text}")
endif()
message(STATUS "every one of ${count} tests carries exactly one area label")
