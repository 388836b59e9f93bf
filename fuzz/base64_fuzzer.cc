// Base64 text: decoding anything, and the round trip of any bytes.

#include <string>

#include "foundation/base64.h"
#include "fuzz/fuzz_input.h"

namespace base64 = qor::string::base64;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string const input(zentak_fuzz::as_text(data, size));
  // Any text is decoded first; a refusal may only come as an exception, and the decoded value is
  // not kept.
  zentak_fuzz::refused_or_done([&] { base64::decode(input); });
  std::string const encoded = base64::encode(input);
  // One input byte still encodes to four characters, for example, so every length is a multiple of
  // four.
  zentak_fuzz::require(encoded.size() % 4 == 0, "encoded text is padded to four characters");
  zentak_fuzz::require(base64::decode(encoded) == input, "decoding undoes encoding");
  return 0;
}
