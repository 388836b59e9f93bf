// The markers of the token encoder's input symbols: code points of the
// private use area that open a symbol and say what its arc asks of a token.
// The domain compiler writes them into the "token_encoder" network and the
// runtime's token encoder (matching/token_encoder.h) reads them back, so both
// take them from here.

#ifndef ZENTAK_FORMAT_ENCODER_MARKERS_H_
#define ZENTAK_FORMAT_ENCODER_MARKERS_H_

#include <cstdint>

namespace qor {
namespace encoder_marker {

enum : std::uint32_t {
  kId = 0xEF00,         // followed in the symbol by the token id in decimal
  kLiteral = 0xEF01,    // the literal's characters follow, one arc each
  kStem = 0xEF02,       // the stem's characters follow
  kPosText = 0xEF03,    // a part of speech the table does not know, spelt out
  kProperty = 0xEF04,   // followed in the symbol by the property name
  kComponent = 0xEF05,  // one c'...' value's characters follow
  kHead = 0xEF06,       // the h'...' value's characters follow
  kEndOfText = 0xEF07,  // closes a spelt-out text
  kPosClass = 0xEF08,   // followed by one code point: the part of speech's class
  kLength = 0xEF09,     // followed by the minimum and the optional maximum
};

constexpr std::uint32_t kFirst = kId;
constexpr std::uint32_t kLast = kLength;

}  // namespace encoder_marker
}  // namespace qor

#endif  // ZENTAK_FORMAT_ENCODER_MARKERS_H_
