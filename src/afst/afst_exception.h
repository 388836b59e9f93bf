// The error through which OpenFst's fatal log messages reach the caller of a
// transducer operation (see docs/transducer-errors.md). The network builder's
// and the network store's own failures are plain std::runtime_error.

#ifndef ZENTAK_AFST_AFST_EXCEPTION_H_
#define ZENTAK_AFST_AFST_EXCEPTION_H_

#include <stdexcept>
#include <string>

class AFSTException : public std::runtime_error {
 public:
  explicit AFSTException(std::string const& message) : std::runtime_error(message) {}
};

#endif  // ZENTAK_AFST_AFST_EXCEPTION_H_
