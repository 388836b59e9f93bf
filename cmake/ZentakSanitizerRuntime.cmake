# How the sanitizer builds run their tests. Include after add_subdirectory(src).
#
# UndefinedBehaviorSanitizer suppresses exactly the third-party reports listed
# in cmake/ubsan.supp (docs/transducer-errors.md). A suppression only silences
# a report; a check compiled as non-recoverable (-fno-sanitize-recover) still
# ends the process after it. So the units that instantiate OpenFst's
# determinisation and minimisation, where the listed report arises, compile
# signed overflow as recoverable, and the test runs set halt_on_error: every
# report that is not suppressed still ends the test.
#
# ThreadSanitizer ends a test at its first report, so a data race fails the
# test that shows it. cmake/tsan.supp lists the one third-party hand-off it
# cannot see (Boost.Regex's block cache).

if(ZENTAK_SANITIZE STREQUAL "thread")
  set(sanitizer_variable TSAN_OPTIONS)
  set(sanitizer_options
      "suppressions=${PROJECT_SOURCE_DIR}/cmake/tsan.supp:halt_on_error=1:second_deadlock_stack=1")
elseif(ZENTAK_SANITIZE)
  file(GLOB recoverable_units "${PROJECT_SOURCE_DIR}/src/afst/network_determinize*.cc"
                              "${PROJECT_SOURCE_DIR}/src/afst/network_minimize*.cc")
  set_source_files_properties(${recoverable_units}
    DIRECTORY "${PROJECT_SOURCE_DIR}/src"
    PROPERTIES COMPILE_OPTIONS "-fsanitize-recover=signed-integer-overflow")
  set(sanitizer_variable UBSAN_OPTIONS)
  set(sanitizer_options
      "suppressions=${PROJECT_SOURCE_DIR}/cmake/ubsan.supp:halt_on_error=1:print_stacktrace=1")
else()
  return()
endif()

# CTest reads this file before it runs any test; the tests inherit its
# environment. Options the caller set come last and win.
file(WRITE "${PROJECT_BINARY_DIR}/sanitizer_environment.cmake"
     "set(ENV{${sanitizer_variable}} \"${sanitizer_options}:\$ENV{${sanitizer_variable}}\")\n")
set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND
             PROPERTY TEST_INCLUDE_FILES "${PROJECT_BINARY_DIR}/sanitizer_environment.cmake")
