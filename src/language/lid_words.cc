#include "language/lid_words.h"

#include <algorithm>
#include <array>

#include <unicode/uchar.h>

#include "foundation/utf8.h"

namespace qor {
namespace lid {

namespace {

// What a code point does to a word.
enum CharKind : uint8_t {
  kInside = 0,  // digits, symbols, combining marks: stays inside a word
  kLetter = 1,  // starts or continues a word
  kBreak = 2,   // white space, control character or punctuation: ends a word
};

CharKind classify_with_icu(UChar32 c) {
  if (u_isalpha(c)) return kLetter;
  if (u_isspace(c) || u_iscntrl(c) || u_ispunct(c)) return kBreak;
  return kInside;
}

// ICU's answers for ASCII, taken once at start-up: most text is ASCII, and
// the table saves several property lookups per character.
struct AsciiTable {
  std::array<CharKind, 128> kind;
  std::array<bool, 128> space;

  AsciiTable() {
    for (UChar32 c = 0; c < 128; ++c) {
      kind[c] = classify_with_icu(c);
      space[c] = u_isspace(c);
    }
  }
};

AsciiTable const kAscii;

CharKind classify(uint32_t c) {
  return c < 0x80 ? kAscii.kind[c] : classify_with_icu(static_cast<UChar32>(c));
}

bool is_space(uint32_t c) {
  return c < 0x80 ? kAscii.space[c] : u_isspace(static_cast<UChar32>(c));
}

bool is_ascii_upper(char c) { return c >= 'A' && c <= 'Z'; }

}  // namespace

bool sentence_end(uint32_t c) { return c == '!' || c == '.' || c == '?'; }

WordScanner::WordScanner(char const* text, std::size_t length)
    : position_(text), end_(text + length) {}

bool WordScanner::next_found(char const** begin, char const** end, uint32_t* ending) {
  char const* word = nullptr;
  while (position_ != end_) {
    char const* const here = position_;
    uint32_t const c = string::unicode::next(position_, end_);
    CharKind const kind = classify(c);
    if (word == nullptr) {
      if (kind == kLetter) word = here;
      continue;
    }
    if (kind == kLetter) continue;
    // The inner dot of an abbreviation; a line feed is white space to ICU.
    if (sentence_end(c) && position_ != end_ &&
        !is_space(string::unicode::next_char(position_, end_))) {
      continue;
    }
    if (kind == kBreak) {
      *begin = word;
      *end = here;
      *ending = c;
      return true;
    }
  }
  if (word == nullptr) return false;
  *begin = word;
  *end = end_;
  *ending = ' ';
  return true;
}

bool WordScanner::next(std::string& word) {
  char const* begin;
  char const* end;
  uint32_t ending;
  while (next_found(&begin, &end, &ending)) {
    if (!sentence_start_ && is_ascii_upper(*begin)) {
      sentence_start_ = sentence_end(ending);
      continue;
    }
    if (std::any_of(begin + 1, end, is_ascii_upper)) continue;
    word.assign(begin, end);
    if (is_ascii_upper(word[0])) word[0] = static_cast<char>(word[0] - 'A' + 'a');
    sentence_start_ = sentence_end(ending);
    return true;
  }
  return false;
}

}  // namespace lid
}  // namespace qor
