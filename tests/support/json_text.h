// Whether a text is one JSON text, for the checks of tests and fuzz targets.
// Compiled with the library's optimisation (tests/CMakeLists.txt): the test
// code's -O0 made parsing a large result most of a fuzz input's time, and a
// template of the JSON library instantiated in a -O0 unit is the one every
// caller gets.

#ifndef ZENTAK_TESTS_SUPPORT_JSON_TEXT_H_
#define ZENTAK_TESTS_SUPPORT_JSON_TEXT_H_

#include <string_view>

namespace zentak_test {

bool is_json_text(std::string_view text);

}  // namespace zentak_test

#endif  // ZENTAK_TESTS_SUPPORT_JSON_TEXT_H_
