// Escaping text for use inside a JSON string literal.

#ifndef ZENTAK_FOUNDATION_JSON_ESCAPE_H_
#define ZENTAK_FOUNDATION_JSON_ESCAPE_H_

#include <string>

namespace qor {
namespace json {

// Escapes quote, backslash and the control bytes 0x00-0x1F (short escapes
// \b \t \n \f \r where JSON has them, \u00XX with lower-case hex digits
// otherwise). Every other byte, "/" and DEL included, is copied unchanged;
// UTF-8 sequences pass through without validation.
std::string escape_string(std::string const& text);

}  // namespace json
}  // namespace qor

#endif  // ZENTAK_FOUNDATION_JSON_ESCAPE_H_
