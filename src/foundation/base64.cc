#include "foundation/base64.h"

#include <algorithm>
#include <cctype>

#include <boost/archive/iterators/base64_from_binary.hpp>
#include <boost/archive/iterators/binary_from_base64.hpp>
#include <boost/archive/iterators/transform_width.hpp>

namespace qor {
namespace string {
namespace base64 {
namespace {

namespace it = boost::archive::iterators;

// Indexed by the input length modulo 3.
std::string const kPadding[] = {"", "==", "="};

template <typename Bytes>
std::string encode_bytes(Bytes const& data) {
  using Encoder = it::base64_from_binary<it::transform_width<typename Bytes::const_iterator, 6, 8>>;
  std::string text(Encoder(data.begin()), Encoder(data.end()));
  return text + kPadding[data.size() % 3];
}

}  // namespace

std::string encode(std::string const& data) { return encode_bytes(data); }

std::string encode(std::vector<unsigned char> const& data) { return encode_bytes(data); }

std::string decode(std::string text) {
  // White space would otherwise count towards the padding arithmetic below
  // and shift the number of bytes removed.
  text.erase(std::remove_if(text.begin(), text.end(),
                            [](unsigned char c) { return std::isspace(c) != 0; }),
             text.end());
  if (text.size() % 4 != 0) text.append(4 - text.size() % 4, '=');
  size_t const padding = std::count(text.begin(), text.end(), '=');
  std::replace(text.begin(), text.end(), '=', 'A');

  using Decoder = it::transform_width<it::binary_from_base64<std::string::const_iterator>, 8, 6>;
  std::string bytes(Decoder(text.cbegin()), Decoder(text.cend()));
  // More "=" than decoded bytes (a text of "=" alone) leaves nothing.
  bytes.resize(bytes.size() - std::min(padding, bytes.size()));
  return bytes;
}

}  // namespace base64
}  // namespace string
}  // namespace qor
