# Helpers that keep the per-folder CMake files to a line or two.
#
# Each source folder becomes a static library of position-independent objects
# (zentak_<name>); the shared library libzentak.so is the union of all of them,
# and each test folder links only the folders it exercises.

set(ZENTAK_WARNINGS -Wall -Wextra)

# What every program linked with a sanitizer build needs, the clients of the
# installed library among them (the CMake package and the .pc pass it on):
# the sanitizer runtime must come first in the initial library list.
set(ZENTAK_SANITIZER_LINK_FLAGS "")
if(ZENTAK_SANITIZE STREQUAL "thread")
  set(ZENTAK_SANITIZER_LINK_FLAGS -fsanitize=thread)
elseif(ZENTAK_SANITIZE)
  set(ZENTAK_SANITIZER_LINK_FLAGS -fsanitize=address,undefined)
endif()

function(zentak_apply_options target)
  target_compile_options(${target} PRIVATE ${ZENTAK_WARNINGS})
  if(ZENTAK_SANITIZE STREQUAL "thread")
    target_compile_options(${target} PRIVATE -fsanitize=thread -fno-omit-frame-pointer)
  elseif(ZENTAK_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer
                                             -fno-sanitize-recover=undefined)
  endif()
  if(ZENTAK_SANITIZER_LINK_FLAGS)
    target_link_options(${target} PUBLIC ${ZENTAK_SANITIZER_LINK_FLAGS})
  endif()
endfunction()

# The code that only drives the library -- test programs and their support,
# benchmarks, fuzz drivers, resource generators -- is compiled at -O0 in the
# checking build (sanitizers, RelWithDebInfo): it is most of the build's
# compile work, and optimising it took about a third of that, while the
# library it drives keeps -O1 and the suite's run time hardly moves. Other
# builds compile it as the library.
set(ZENTAK_DRIVER_OPTIONS "")
if(ZENTAK_SANITIZE AND CMAKE_BUILD_TYPE STREQUAL "RelWithDebInfo")
  set(ZENTAK_DRIVER_OPTIONS -O0)
endif()

function(zentak_apply_driver_options target)
  zentak_apply_options(${target})
  target_compile_options(${target} PRIVATE ${ZENTAK_DRIVER_OPTIONS})
endfunction()

# zentak_subsystem(<name> [DEPS <names>...] [LIBS <targets>...])
# Builds src/<name>/*.cc into zentak_<name>, linked with the subsystems of
# DEPS (the floors below it); <name> may hold a slash (compiler/frontend
# gives zentak_compiler_frontend).
function(zentak_subsystem name)
  cmake_parse_arguments(ARG "" "" "DEPS;LIBS" ${ARGN})
  string(REPLACE "/" "_" id "${name}")
  file(GLOB sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/src/${name}/*.cc")
  if(NOT sources)
    return()
  endif()
  add_library(zentak_${id} STATIC ${sources})
  # Hidden by default: libzentak.so exports only what ZENTAK_EXPORT marks.
  set_target_properties(zentak_${id} PROPERTIES POSITION_INDEPENDENT_CODE ON
    C_VISIBILITY_PRESET hidden CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_include_directories(zentak_${id} PUBLIC "${PROJECT_SOURCE_DIR}/src" "${PROJECT_SOURCE_DIR}/include")
  foreach(dep IN LISTS ARG_DEPS)
    string(REPLACE "/" "_" dep_id "${dep}")
    target_link_libraries(zentak_${id} PUBLIC zentak_${dep_id})
  endforeach()
  target_link_libraries(zentak_${id} PUBLIC ${ARG_LIBS})
  zentak_apply_options(zentak_${id})
  set_property(GLOBAL APPEND PROPERTY ZENTAK_SUBSYSTEMS zentak_${id})
endfunction()

# zentak_test_folder(<name> DEPS <subsystems>... [LABELS <labels>...])
# Builds tests/<name>/*.cc into one GoogleTest program zentak_<name>_tests,
# whose tests all carry the LABELS.
function(zentak_test_folder name)
  cmake_parse_arguments(ARG "" "" "DEPS;LIBS;LABELS" ${ARGN})
  string(REPLACE "/" "_" id "${name}")
  file(GLOB sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/tests/${name}/*.cc")
  if(NOT sources)
    return()
  endif()
  add_executable(zentak_${id}_tests ${sources})
  target_include_directories(zentak_${id}_tests PRIVATE "${PROJECT_SOURCE_DIR}/tests")
  foreach(dep IN LISTS ARG_DEPS)
    string(REPLACE "/" "_" dep_id "${dep}")
    target_link_libraries(zentak_${id}_tests PRIVATE "$<TARGET_NAME_IF_EXISTS:zentak_${dep_id}>")
  endforeach()
  target_link_libraries(zentak_${id}_tests PRIVATE ${ARG_LIBS} GTest::gmock GTest::gtest_main)
  zentak_apply_driver_options(zentak_${id}_tests)
  # Every test source includes GoogleTest, and parsing it and GoogleMock took
  # a few seconds of each test unit; compiled once per program instead.
  target_precompile_headers(zentak_${id}_tests PRIVATE <gmock/gmock.h> <gtest/gtest.h>)
  # The test sources of a folder share most of their headers and the
  # templates those instantiate: compiled eight to a unit, that work is paid
  # once per batch. Names a source keeps to itself must therefore differ
  # from those of the other sources in its folder.
  set_target_properties(zentak_${id}_tests PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  gtest_discover_tests(zentak_${id}_tests
    WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}"
    PROPERTIES ENVIRONMENT "ZENTAK_TEST_TMPDIR=${CMAKE_CURRENT_BINARY_DIR}/tmp"
    DISCOVERY_TIMEOUT 60)
  # Tests that start threads carry the label "threads" (ctest -L threads, the
  # ThreadSanitizer build's run): each discovered test whose suite or test name
  # holds "Threads" or "Threaded". CTest reads this file after the discovered
  # list (zentak_<name>_tests_TESTS) that gtest_discover_tests leaves.
  set(labels "${CMAKE_CURRENT_BINARY_DIR}/zentak_${id}_tests_labels.cmake")
  file(WRITE "${labels}"
       "foreach(test IN LISTS zentak_${id}_tests_TESTS)\n"
       "  set(labels ${ARG_LABELS})\n"
       "  if(test MATCHES \"Thread(s|ed)\")\n"
       "    list(APPEND labels threads)\n"
       "  endif()\n"
       "  if(labels)\n"
       "    set_tests_properties(\"\${test}\" PROPERTIES LABELS \"\${labels}\")\n"
       "  endif()\n"
       "endforeach()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${labels}")
endfunction()

# zentak_test_reads(<test program> <files>...)
# The files (generated resources, programs) that <test program> reads when it
# runs: its link waits for them, its objects do not, so the tests compile
# while the generators are still being built.
function(zentak_test_reads target)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${ARGN})
endfunction()

# zentak_benchmark(<name> DEPS <subsystems>...)
# Builds bench/<name>.cc into a Google Benchmark program.
function(zentak_benchmark name)
  cmake_parse_arguments(ARG "" "" "DEPS;LIBS" ${ARGN})
  add_executable(${name} "${PROJECT_SOURCE_DIR}/bench/${name}.cc")
  foreach(dep IN LISTS ARG_DEPS)
    string(REPLACE "/" "_" dep_id "${dep}")
    target_link_libraries(${name} PRIVATE zentak_${dep_id})
  endforeach()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark_main)
  zentak_apply_driver_options(${name})
endfunction()
