// Byte offsets found in a converted word, taken back to the word it was
// converted from.
//
// A lookup converter may change byte lengths while it keeps one code point
// for each: lower-casing turns U+0130 (two bytes) into "i" (one), U+212A
// KELVIN SIGN (three) into "k" (one), U+1E9E (three) into U+00DF (two), and
// U+023A (two) into U+2C65 (three). An offset at the start of the n-th code
// point of the converted word maps to the start of the n-th code point of the
// original, and the end to the end.

#ifndef ZENTAK_AFST_CONVERTED_OFFSETS_H_
#define ZENTAK_AFST_CONVERTED_OFFSETS_H_

#include <cstdint>
#include <string>
#include <vector>

namespace qor {
namespace afst {

class ConvertedOffsets {
 public:
  // Both must be valid UTF-8 (the UTF-8 library's errors otherwise).
  ConvertedOffsets(const std::string& original, const std::string& converted);

  // Whether the two words have equally many code points, so that offsets
  // can be mapped at all.
  bool corresponds() const { return corresponds_; }

  // The offset in the original of `offset` in the converted word, which
  // must be a code point boundary; only when corresponds().
  int64_t operator()(int64_t offset) const {
    return original_offsets_.empty() ? offset : original_offsets_[static_cast<size_t>(offset)];
  }

 private:
  bool corresponds_ = true;
  // Indexed by offsets in the converted word; empty when every code point
  // kept its length, so that offsets stay as they are.
  std::vector<int64_t> original_offsets_;
};

}  // namespace afst
}  // namespace qor

#endif  // ZENTAK_AFST_CONVERTED_OFFSETS_H_
