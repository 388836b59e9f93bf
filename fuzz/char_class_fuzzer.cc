// Character classes (":digit:", ":#a-z\u00e4#:") and the bracket ranges of
// rule patterns ("[a-d]").

#include <cstring>
#include <string>

#include "foundation/char_class.h"
#include "foundation/zek_range.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view const input = zentak_fuzz::as_text(data, size);
  // The first four bytes are the character tested, the rest the class.
  if (input.size() >= 4) {
    int32_t c = 0;
    std::memcpy(&c, input.data(), sizeof c);
    std::string const symbol(input.substr(4));
    zentak_fuzz::refused_or_done([&] { qor::string::check_character_class(c, symbol); });
  }
  // The whole input is a rule pattern.
  std::string const pattern(input);
  zentak_fuzz::refused_or_done([&] {
    std::string const converted = qor::zek::convert_range(pattern);
    zentak_fuzz::require(converted.size() <= pattern.size() * 4 + qor::zek::kMaxRangeMembers * 12,
                         "a converted pattern stays within the range budget");
  });
  return 0;
}
