/*
 * Maps converted offsets back in two passes over both words' code points: the first checks that
 * the counts match and whether any length changed, the second fills the table only when one did.
 */
#include "afst/converted_offsets.h"

#include "foundation/utf8.h"

namespace qor {
namespace afst {

using qor::string::unicode::next;

ConvertedOffsets::ConvertedOffsets(const std::string& original, const std::string& converted) {
  const char* const original_begin = original.data();
  const char* const original_end = original_begin + original.size();
  const char* const converted_begin = converted.data();
  const char* const converted_end = converted_begin + converted.size();

  bool same_lengths = true;
  const char* o = original_begin;
  const char* c = converted_begin;
  while (o != original_end && c != converted_end) {
    const char* const o_start = o;
    const char* const c_start = c;
    next(o, original_end);
    next(c, converted_end);
    if (o - o_start != c - c_start) same_lengths = false;
  }
  // Code points left in either word means the counts differ, so no table is built.
  if (o != original_end || c != converted_end) {
    corresponds_ = false;
    return;
  }
  // Every code point kept its length, so offsets are already equal and the table stays empty.
  if (same_lengths) return;

  original_offsets_.resize(converted.size() + 1);
  o = original_begin;
  c = converted_begin;
  while (c != converted_end) {
    int64_t const at = o - original_begin;
    const char* const c_start = c;
    next(o, original_end);
    next(c, converted_end);
    // Every byte of a converted code point maps to its original's start: KELVIN SIGN then "a",
    // converted "ka", gives entries 0, 3, then 4 at the end.
    for (const char* byte = c_start; byte != c; ++byte) {
      original_offsets_[static_cast<size_t>(byte - converted_begin)] = at;
    }
  }
  original_offsets_.back() = static_cast<int64_t>(original.size());
}

}  // namespace afst
}  // namespace qor
