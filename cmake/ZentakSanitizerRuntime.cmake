# How the sanitizer build runs: UndefinedBehaviorSanitizer suppresses exactly
# the third-party reports listed in cmake/ubsan.supp (docs/transducer-errors.md).
#
# A suppression only silences a report; a check compiled as non-recoverable
# (-fno-sanitize-recover) still ends the process after it. So the units
# that instantiate OpenFst's determinisation and minimisation, where the
# listed report arises, compile signed overflow as recoverable, and the test
# runs set halt_on_error: every report that is not suppressed still ends the
# test. Include after add_subdirectory(src).

if(NOT ZENTAK_SANITIZE)
  return()
endif()

file(GLOB recoverable_units "${PROJECT_SOURCE_DIR}/src/afst/network_determinize*.cc"
                            "${PROJECT_SOURCE_DIR}/src/afst/network_minimize*.cc")
set_source_files_properties(${recoverable_units}
  DIRECTORY "${PROJECT_SOURCE_DIR}/src"
  PROPERTIES COMPILE_OPTIONS "-fsanitize-recover=signed-integer-overflow")

# CTest reads this file before it runs any test; the tests inherit its
# environment. Options the caller set come last and win.
set(ZENTAK_UBSAN_OPTIONS
    "suppressions=${PROJECT_SOURCE_DIR}/cmake/ubsan.supp:halt_on_error=1:print_stacktrace=1")
file(WRITE "${PROJECT_BINARY_DIR}/ubsan_environment.cmake"
     "set(ENV{UBSAN_OPTIONS} \"${ZENTAK_UBSAN_OPTIONS}:\$ENV{UBSAN_OPTIONS}\")\n")
set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND
             PROPERTY TEST_INCLUDE_FILES "${PROJECT_BINARY_DIR}/ubsan_environment.cmake")
