// Exception types through which the runtime and the compiler report failures.

#ifndef ZENTAK_FOUNDATION_EXCEPTION_H_
#define ZENTAK_FOUNDATION_EXCEPTION_H_

#include <sstream>
#include <stdexcept>
#include <string>

namespace qor {

// The ordinary failure of the runtime (engine, analysis, domains, document
// model). Throw sites format the message with stream output:
//
//   std::ostringstream msg;
//   msg << "unknown language " << name;
//   throw qor::Exception(msg);
class Exception : public std::runtime_error {
 public:
  explicit Exception(std::ostringstream const& stream);
  explicit Exception(std::string const& message);
};

// A runtime failure whose message is JSON text (pipeline expansion, plugins
// that report structured errors); the C API reports it with its own code.
class JSONThrowException : public Exception {
 public:
  explicit JSONThrowException(std::string const& message);
};

// A failure of the compiler's result database, the domain build or language
// identification. Deliberately not a qor::Exception: callers that recover from
// runtime failures must not swallow these.
class FatalException : public std::runtime_error {
 public:
  explicit FatalException(std::string const& message);
};

}  // namespace qor

#endif  // ZENTAK_FOUNDATION_EXCEPTION_H_
