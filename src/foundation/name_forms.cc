/*
 * Both camel-case forms run one scanner and differ only in a flag, and make_uri strips accents
 * before calling the URI form. The scanner decodes one code point at a time. It tracks whether it
 * stands at the start of a part and, for the URI form, whether the rest of the part is copied as
 * written.
 */
#include "foundation/name_forms.h"

#include <cstdint>

#include <unicode/uchar.h>

#include "foundation/normalize.h"
#include "foundation/utf8.h"

namespace qor {
namespace string {
namespace {

// The loop behind both camel-case forms. With `keep_after_lower`, a part is
// copied unchanged from its first code point that is not upper case on.
std::string camel_case(std::string const& word, char separator, bool keep_after_lower) {
  std::string result;
  result.reserve(word.size());
  char const* position = word.data();
  char const* const end = position + word.size();
  bool part_start = true;
  bool rest_kept = false;
  while (position != end) {
    UChar32 const c = static_cast<UChar32>(unicode::next(position, end));
    if (part_start) {
      // Only a lower-case code point is mapped, so a title-case or caseless one is copied
      // unchanged.
      append_utf8(u_islower(c) ? u_toupper(c) : c, result);
      part_start = false;
      rest_kept = false;
    } else if (c == ' ' || c == '-') {
      if (separator != '\0') result.push_back(separator);
      part_start = true;
    } else if (c == '.') {
      result.push_back('.');
      part_start = true;
    } else if (rest_kept) {
      append_utf8(c, result);
    } else if (u_isupper(c)) {
      append_utf8(u_tolower(c), result);
    } else {
      append_utf8(c, result);
      // With the flag, "McDonald" sets it at 'c', so "Donald" is kept and the result is
      // "McDonald"; without it, 'D' is lowered, giving "Mcdonald".
      rest_kept = keep_after_lower;
    }
  }
  return result;
}

}  // namespace

std::string camel_case_word(std::string const& word, char separator) {
  return camel_case(word, separator, false);
}

std::string uri_camel_case_word(std::string const& word, char separator) {
  return camel_case(word, separator, true);
}

std::string make_uri(std::string const& text) {
  return uri_camel_case_word(normalize_word_keep_case(text), '\0');
}

}  // namespace string
}  // namespace qor
