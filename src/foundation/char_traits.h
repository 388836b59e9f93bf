// Per-code-point mappings used to compare words without case and without
// accents. Text-stream builders take one of these classes as a template
// argument and call it for every code point they emit.
//
// Each class offers the same mapping twice: `convert` returns the resulting
// code points (usually one), `append` writes them as UTF-8 to the end of a
// string without allocating anything besides that string's own growth, which
// is what per-token loops should call.

#ifndef ZENTAK_FOUNDATION_CHAR_TRAITS_H_
#define ZENTAK_FOUNDATION_CHAR_TRAITS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/utf8.h"

namespace qor {

// The identity: every code point stays as it is.
struct DefaultCharTraits {
  static std::vector<uint32_t> convert(uint32_t c) { return {c}; }
  static void append(uint32_t c, std::string& utf8) {
    if (c < 0x80) {
      utf8.push_back(static_cast<char>(c));
    } else {
      string::append_utf8(c, utf8);
    }
  }
};

namespace string {

// ICU's simple lower-case mapping.
struct ToLowerCharTraits {
  static std::vector<uint32_t> convert(uint32_t c);
  static void append(uint32_t c, std::string& utf8);
};

// Accents removed, case kept: a code point with an NFKD decomposition becomes
// the first UTF-16 unit of it (U+00C9 -> E, U+FB01 "fi" -> f) unless that
// unit is above U+7FFE (CJK compatibility ideographs stay as they are). A code
// point without a decomposition stays, except those in `qor_convert`, and one
// that ICU fails to decompose becomes a space. ASCII passes through untouched;
// with no decomposer every code point does.
struct NormalizeCharTraits {
  static std::vector<uint32_t> convert(uint32_t c);
  static void append(uint32_t c, std::string& utf8);
};

// As NormalizeCharTraits, lower-cased, and a decomposition also keeps the
// ASCII units that directly follow its first unit (U+FB01 -> f i, U+00BD
// "one half" -> 1, since the fraction slash ends the expansion).
struct NormalizeToLowerCharTraits {
  static std::vector<uint32_t> convert(uint32_t c);
  static void append(uint32_t c, std::string& utf8);
};

}  // namespace string
}  // namespace qor

#endif  // ZENTAK_FOUNDATION_CHAR_TRAITS_H_
