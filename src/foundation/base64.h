// Base64 (RFC 4648 alphabet, "=" padding) for binary content carried as text,
// such as the file contents in the compiler's source cache.

#ifndef ZENTAK_FOUNDATION_BASE64_H_
#define ZENTAK_FOUNDATION_BASE64_H_

#include <string>
#include <vector>

namespace qor {
namespace string {
namespace base64 {

// The Base64 text of `data` on one line, padded to a multiple of four.
std::string encode(std::string const& data);
std::string encode(std::vector<unsigned char> const& data);

// The bytes of `text`. White space anywhere is ignored and missing padding is
// tolerated. A character outside the alphabet throws
// boost::archive::iterators::dataflow_exception ("attempt to decode a value
// not in base64 char set").
std::string decode(std::string text);

}  // namespace base64
}  // namespace string
}  // namespace qor

#endif  // ZENTAK_FOUNDATION_BASE64_H_
