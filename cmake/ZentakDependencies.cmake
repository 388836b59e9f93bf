# Third-party libraries. Every imported target is included as a system header
# so that warnings are reported for our own code only.
find_package(Threads REQUIRED)
find_package(Boost 1.74 REQUIRED COMPONENTS regex)
find_package(nlohmann_json 3.10 REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(ICU REQUIRED COMPONENTS uc i18n data)
find_package(utf8cpp REQUIRED)

# OpenFst ships no CMake configuration.
find_path(OPENFST_INCLUDE_DIR fst/fstlib.h REQUIRED)
find_library(OPENFST_LIBRARY fst REQUIRED)
add_library(OpenFst::fst UNKNOWN IMPORTED)
set_target_properties(OpenFst::fst PROPERTIES
  IMPORTED_LOCATION "${OPENFST_LIBRARY}"
  INTERFACE_INCLUDE_DIRECTORIES "${OPENFST_INCLUDE_DIR}"
  INTERFACE_LINK_LIBRARIES "${CMAKE_DL_LIBS}")

if(ZENTAK_BUILD_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
if(ZENTAK_BUILD_BENCHMARKS)
  find_package(benchmark REQUIRED)
endif()
