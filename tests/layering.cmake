# Checks that the source folders build on what is below them: every
# `#include "<folder>/..."` in src/<floor>/ names a folder that is the floor
# itself or one below it in FLOORS (bottom to top, as src/CMakeLists.txt
# lists them). The public headers (include/zentak) are below every floor.
#
#   cmake -DSOURCE_DIR=<src> -DFLOORS=foundation,afst,... -P layering.cmake

cmake_minimum_required(VERSION 3.25)

foreach(variable IN ITEMS SOURCE_DIR FLOORS)
  if(NOT ${variable})
    message(FATAL_ERROR "layering.cmake needs -D${variable}=...")
  endif()
endforeach()

string(REPLACE "," ";" FLOORS "${FLOORS}")
set(upward "")
foreach(floor IN LISTS FLOORS)
  list(FIND FLOORS "${floor}" rank)
  file(GLOB sources "${SOURCE_DIR}/${floor}/*.h" "${SOURCE_DIR}/${floor}/*.cc")
  foreach(source IN LISTS sources)
    file(STRINGS "${source}" includes REGEX "^#include \"")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^#include \"([^\"]+)/[^/\"]+\".*$" "\\1" folder "${line}")
      list(FIND FLOORS "${folder}" target_rank)
      if(target_rank GREATER rank)
        file(RELATIVE_PATH name "${SOURCE_DIR}" "${source}")
        list(APPEND upward "${name}: ${line}")
      endif()
    endforeach()
  endforeach()
  # A folder missing from FLOORS would escape the check.
  if(NOT sources)
    message(FATAL_ERROR "no sources in ${SOURCE_DIR}/${floor}")
  endif()
endforeach()

file(GLOB folders LIST_DIRECTORIES true "${SOURCE_DIR}/*" "${SOURCE_DIR}/compiler/*")
foreach(folder IN LISTS folders)
  file(RELATIVE_PATH name "${SOURCE_DIR}" "${folder}")
  file(GLOB sources "${folder}/*.cc")
  if(IS_DIRECTORY "${folder}" AND sources AND NOT name IN_LIST FLOORS)
    list(APPEND upward "${name}: a source folder that is on no floor")
  endif()
endforeach()

if(upward)
  list(JOIN upward "\n  " report)
  message(FATAL_ERROR "includes of a folder that is not below:\n  ${report}")
endif()
