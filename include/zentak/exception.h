/*
 * The exceptions through which the library's C++ interface reports a failure
 * that a filled error record (qor_exception, zentak/api.h) describes, and the
 * conversion from such a record. Plugin failures reach the engine this way.
 */

#ifndef ZENTAK_EXCEPTION_H_
#define ZENTAK_EXCEPTION_H_

#include <stdexcept>
#include <string>

#include "zentak/api.h"

namespace zentak {
namespace common {

/* The ordinary failure (record code 1). */
class ZENTAK_EXPORT Exception : public std::runtime_error {
 public:
  explicit Exception(std::string const& message);
};

/* A failure whose message is JSON text (record code 5). */
class ZENTAK_EXPORT JsonException : public Exception {
 public:
  explicit JsonException(std::string const& message);
};

/*
 * Throws the exception of `error`'s code with its message: 1 Exception,
 * 2 and 3 std::runtime_error, 4 std::logic_error, 5 JsonException. Any other
 * code (0, negative, above 5) means success: nothing is thrown. A message
 * without a terminating NUL is taken up to the record's end.
 */
ZENTAK_EXPORT void handle_exception(qor_exception const& error);

}  // namespace common
}  // namespace zentak

#endif /* ZENTAK_EXCEPTION_H_ */
