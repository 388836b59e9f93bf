// UTF-8 decoding and the rule language's escapes.

#include <set>
#include <string>
#include <vector>

#include "foundation/utf8.h"
#include "fuzz/fuzz_input.h"

namespace unicode = qor::string::unicode;
using zentak_fuzz::require;

namespace {

// Walks the text forwards and backwards; well-formed text must decode whole,
// the same way in both directions, and encode back to the same bytes.
void walk(const std::string& text) {
  bool const valid = unicode::is_utf8(text);
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  std::vector<uint32_t> code_points;
  bool const whole = zentak_fuzz::refused_or_done([&] {
    const char* position = begin;
    while (position != end) {
      const char* const before = position;
      code_points.push_back(unicode::next(position, end));
      require(position > before && position <= end, "next moves forward within the text");
    }
  });
  require(whole == valid, "next decodes exactly the texts is_utf8 accepts");
  if (!valid) return;
  require(qor::string::from_uint(code_points) == text, "decoded text encodes to its bytes");
  const char* position = end;
  size_t count = 0;
  while (position != begin) {
    const char* const before = position;
    position = unicode::decrement(position, begin);
    require(position < before && position >= begin, "decrement moves backward within the text");
    ++count;
  }
  require(count == code_points.size(), "backward and forward walks agree");
}

// Resolves escapes, once with every escape and once as the transducer texts
// keep theirs.
void resolve_escapes(const std::string& text) {
  static const std::set<char> none;
  static const std::set<char> kept = {'.', '*', '\\', '+', '?', '(', ')', '[', ']',
                                      '{', '}', ',', '|', '$'};
  for (const std::set<char>* escapable : {&none, &kept}) {
    zentak_fuzz::refused_or_done([&] {
      unicode::ErrorCode error;
      unicode::detail::decode(text.data(), text.data() + text.size(), *escapable, &error);
      require(error.code == 0 || !error.message.empty(), "an escape error has a message");
    });
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string const text(zentak_fuzz::as_text(data, size));
  walk(text);
  resolve_escapes(text);
  return 0;
}
