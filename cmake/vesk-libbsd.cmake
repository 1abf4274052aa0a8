# SPDX-License-Identifier: MIT
# vesk::libbsd: libbsd (heapsort and mergesort of the array sorts), which
# the static libvesk links.  Included by the build and, installed beside
# vesk-config.cmake, by the CMake package, so both find it the same way,
# without pkg-config.  Sets VESK_LIBBSD_FOUND.
if(TARGET vesk::libbsd)
  set(VESK_LIBBSD_FOUND TRUE)
  return()
endif()
find_library(VESK_LIBBSD_LIBRARY NAMES bsd DOC "libbsd, which libvesk's array sorts call")
if(VESK_LIBBSD_LIBRARY)
  add_library(vesk::libbsd UNKNOWN IMPORTED)
  set_target_properties(vesk::libbsd PROPERTIES IMPORTED_LOCATION "${VESK_LIBBSD_LIBRARY}")
  set(VESK_LIBBSD_FOUND TRUE)
else()
  set(VESK_LIBBSD_FOUND FALSE)
endif()
