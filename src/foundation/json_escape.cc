#include "foundation/json_escape.h"

#include <array>
#include <cstddef>

namespace qor {
namespace json {
namespace {

// What a byte asks of the escaper.
enum ByteClass : unsigned char {
  kCopy,    // printable ASCII other than quote and backslash
  kEscape,  // quote, backslash, control byte
  kHigh,    // starts (or wrongly continues) a multi-byte sequence
};

constexpr std::array<ByteClass, 256> make_classes() {
  std::array<ByteClass, 256> classes{};
  for (int byte = 0; byte < 256; ++byte) {
    classes[byte] = byte < 0x20 || byte == '"' || byte == '\\' ? kEscape
                    : byte >= 0x80                             ? kHigh
                                                               : kCopy;
  }
  return classes;
}

constexpr std::array<ByteClass, 256> kClasses = make_classes();

char const kReplacement[] = "\xef\xbf\xbd";  // U+FFFD

// The length of the well-formed UTF-8 sequence that starts at `text` (whose
// first byte is 0x80 or above), or 0 with `ill_formed` set to the length of
// the maximal ill-formed subpart there, which is at least 1.
std::size_t sequence_length(unsigned char const* text, unsigned char const* end,
                            std::size_t& ill_formed) {
  unsigned char const lead = text[0];
  std::size_t continuations;
  // The range the first continuation byte must fall in; later ones are
  // always 0x80-0xBF. The narrow first ranges exclude overlong forms,
  // surrogates and values above U+10FFFF.
  unsigned char low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    continuations = 1;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    continuations = 2;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    continuations = 3;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    ill_formed = 1;
    return 0;
  }
  std::size_t length = 1;
  while (length <= continuations && text + length != end && text[length] >= low &&
         text[length] <= high) {
    ++length;
    low = 0x80;
    high = 0xBF;
  }
  if (length == continuations + 1) return length;
  ill_formed = length;
  return 0;
}

// Feeds `sink(data, size)` the escaped text in pieces: runs of bytes that
// stay as they are, and escapes or replacements between them.
template <typename Sink>
bool escape(std::string_view text, Sink&& sink) {
  static char const kHex[] = "0123456789abcdef";
  auto const* const end = reinterpret_cast<unsigned char const*>(text.data() + text.size());
  auto const* position = reinterpret_cast<unsigned char const*>(text.data());
  auto const* run = position;
  auto flush = [&](unsigned char const* stop) {
    return stop == run || sink(reinterpret_cast<char const*>(run), stop - run);
  };
  while (position != end) {
    unsigned char const byte = *position;
    ByteClass const kind = kClasses[byte];
    if (kind == kCopy) {
      ++position;
      continue;
    }
    if (kind == kHigh) {
      std::size_t ill_formed = 0;
      std::size_t const length = sequence_length(position, end, ill_formed);
      if (length != 0) {
        position += length;
        continue;
      }
      if (!flush(position) || !sink(kReplacement, 3)) return false;
      position += ill_formed;
      run = position;
      continue;
    }
    char escaped[6] = {'\\', 0, '0', '0', kHex[byte >> 4], kHex[byte & 0x0F]};
    std::size_t size = 2;
    switch (byte) {
      case 0x08:
        escaped[1] = 'b';
        break;
      case 0x09:
        escaped[1] = 't';
        break;
      case 0x0A:
        escaped[1] = 'n';
        break;
      case 0x0C:
        escaped[1] = 'f';
        break;
      case 0x0D:
        escaped[1] = 'r';
        break;
      case '"':
        escaped[1] = '"';
        break;
      case '\\':
        escaped[1] = '\\';
        break;
      default:
        escaped[1] = 'u';
        size = 6;
    }
    if (!flush(position) || !sink(escaped, size)) return false;
    run = ++position;
  }
  return flush(end);
}

}  // namespace

std::string escape_string(std::string const& text) {
  std::string result;
  result.reserve(text.size());
  escape(text, [&result](char const* data, std::size_t size) {
    result.append(data, size);
    return true;
  });
  return result;
}

bool write_escaped(std::streambuf& out, std::string_view text) {
  return escape(text, [&out](char const* data, std::size_t size) {
    return put_bytes(out, std::string_view(data, size));
  });
}

}  // namespace json
}  // namespace qor
