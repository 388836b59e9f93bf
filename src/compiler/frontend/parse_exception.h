// Abandons the parse of a source after a diagnostic has been filed; the
// source parse entry point catches it.

#ifndef ZENTAK_COMPILER_FRONTEND_PARSE_EXCEPTION_H_
#define ZENTAK_COMPILER_FRONTEND_PARSE_EXCEPTION_H_

#include <exception>

namespace qor {
namespace compiler {

class ParseException : public std::exception {};

}  // namespace compiler
}  // namespace qor

#endif  // ZENTAK_COMPILER_FRONTEND_PARSE_EXCEPTION_H_
