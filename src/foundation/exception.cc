/*
 * Constructors that pass the message on to std::runtime_error; the stream form copies the stream's
 * text as it stands when the exception is thrown.
 */
#include "foundation/exception.h"

namespace qor {

Exception::Exception(std::ostringstream const& stream) : std::runtime_error(stream.str()) {}

Exception::Exception(std::string const& message) : std::runtime_error(message) {}

JSONThrowException::JSONThrowException(std::string const& message) : Exception(message) {}

FatalException::FatalException(std::string const& message) : std::runtime_error(message) {}

}  // namespace qor
