# Checks the dynamic symbols of libzentak.so against its public interface: the
# library defines exactly the functions that the headers declare with
# ZENTAK_EXPORT (or ZENTAK_EXPORT_BOUND, the exports bound inside the
# library), nothing more (no internal, standard-library or third-party symbol)
# and nothing less. The C++ interface lives in namespace zentak, whose members
# in those headers are all ZENTAK_EXPORT: its symbols, type information and
# virtual tables are expected, and each declared function must be among them.
# Beyond the headers, the internal objects that src/libzentak.map names one by
# one are expected by their qualified names.
#
#   cmake -DLIBRARY=<libzentak.so> -DNM=<nm> "-DHEADERS=<folder or header>;..." -P library_exports.cmake

cmake_minimum_required(VERSION 3.25)

foreach(variable IN ITEMS LIBRARY NM HEADERS)
  if(NOT ${variable})
    message(FATAL_ERROR "library_exports.cmake needs -D${variable}=...")
  endif()
endforeach()

# The names declared ZENTAK_EXPORT: the identifier before the first opening
# parenthesis of each such declaration (functions, C or C++).
set(exported "")
set(headers "")
foreach(entry IN LISTS HEADERS)
  if(IS_DIRECTORY "${entry}")
    file(GLOB_RECURSE found "${entry}/*.h")
    list(APPEND headers ${found})
  else()
    list(APPEND headers "${entry}")
  endif()
endforeach()
foreach(header IN LISTS headers)
  file(READ "${header}" text)
  string(REGEX REPLACE "#[ \t]*define[^\n]*" "" text "${text}")
  string(REGEX MATCHALL "ZENTAK_EXPORT[^;{(]*\\(" declarations "${text}")
  foreach(declaration IN LISTS declarations)
    string(REGEX MATCH "([A-Za-z_][A-Za-z0-9_]*)[ \t\r\n]*\\($" name "${declaration}")
    list(APPEND exported "${CMAKE_MATCH_1}")
  endforeach()
endforeach()
if(NOT exported)
  message(FATAL_ERROR "No ZENTAK_EXPORT declaration found in ${HEADERS}")
endif()
# Demangled as nm prints them, ABI tags included.
list(APPEND exported "qor::compiler::parser::action::possible_character_properties[abi:cxx11]")
set(text_argument "std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> > const&")
list(APPEND exported
  "qor::compiler::unit_test::parse_data(${text_argument})"
  "qor::compiler::unit_test::parse_data(${text_argument}, ${text_argument})"
  "qor::compiler::unit_test::set_context(${text_argument}, ${text_argument})"
  "qor::anaphora::compare_is(${text_argument}, ${text_argument})")

execute_process(COMMAND "${NM}" -D --defined-only --demangle "${LIBRARY}"
                OUTPUT_VARIABLE listing RESULT_VARIABLE result ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${NM} -D --defined-only ${LIBRARY} failed: ${errors}")
endif()
string(REGEX MATCHALL "[^\n]+" lines "${listing}")

set(unexpected "")
set(defined "")
foreach(line IN LISTS lines)
  # "<address> <type> <name>[@<version>]"; a demangled C++ name holds spaces.
  if(NOT line MATCHES "^[0-9a-fA-F]* *[A-Za-z] ([^@]+)")
    message(FATAL_ERROR "Unreadable line of ${NM}: ${line}")
  endif()
  string(STRIP "${CMAKE_MATCH_1}" symbol)
  if(symbol MATCHES "^((typeinfo|typeinfo name|vtable) for )?zentak::")
    # The C++ interface: the function name before its parameter list.
    if(symbol MATCHES "::([A-Za-z_][A-Za-z0-9_]*)\\(")
      list(APPEND defined "${CMAKE_MATCH_1}")
    endif()
  else()
    list(APPEND defined "${symbol}")
    if(NOT symbol IN_LIST exported)
      list(APPEND unexpected "${symbol}")
    endif()
  endif()
endforeach()
set(missing "")
foreach(name IN LISTS exported)
  if(NOT name IN_LIST defined)
    list(APPEND missing "${name}")
  endif()
endforeach()

if(unexpected OR missing)
  list(LENGTH unexpected unexpected_count)
  list(JOIN unexpected "\n  " unexpected_lines)
  list(JOIN missing "\n  " missing_lines)
  message(FATAL_ERROR "${LIBRARY} does not export exactly its ZENTAK_EXPORT interface.\n"
          "Exported but not declared ZENTAK_EXPORT (${unexpected_count}):\n  ${unexpected_lines}\n"
          "Declared ZENTAK_EXPORT but not exported:\n  ${missing_lines}\n")
endif()
list(LENGTH exported count)
message(STATUS "${LIBRARY} exports its ${count} ZENTAK_EXPORT functions and nothing else")
