// The message of the exception a call throws, for tests that compare
// error texts without a try block each.

#ifndef ZENTAK_TESTS_SUPPORT_ERROR_TEXT_H_
#define ZENTAK_TESTS_SUPPORT_ERROR_TEXT_H_

#include <exception>
#include <string>

namespace zentak_test {

// what() of the std::exception `call` throws, or "no error".
template <typename Call>
std::string error_of(Call&& call) {
  try {
    call();
  } catch (std::exception const& error) {
    return error.what();
  }
  return "no error";
}

}  // namespace zentak_test

#endif  // ZENTAK_TESTS_SUPPORT_ERROR_TEXT_H_
