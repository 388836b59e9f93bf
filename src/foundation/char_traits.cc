#include "foundation/char_traits.h"

#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/utypes.h>

#include "foundation/normalize.h"
#include "foundation/utf8.h"

namespace qor {
namespace string {

namespace {

// Room for every NFKD decomposition but a handful (U+FDFA needs 18 units).
constexpr int32_t kInlineUnits = 8;

// The NFKD decomposition of one code point, as UTF-16 units. Only the rare
// decomposition longer than kInlineUnits allocates: it is fetched a second
// time into a buffer of the length ICU reports, so that no text is lost.
class Decomposition {
 public:
  explicit Decomposition(uint32_t c) {
    UErrorCode status = U_ZERO_ERROR;
    UChar32 const code_point = static_cast<UChar32>(c);
    length_ = unorm2_getDecomposition(decomposer, code_point, inline_, kInlineUnits, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      overflow_.resize(static_cast<size_t>(length_));
      status = U_ZERO_ERROR;
      length_ = unorm2_getDecomposition(decomposer, code_point, overflow_.data(), length_, &status);
      units_ = overflow_.data();
    }
    failed_ = U_FAILURE(status);
  }
  Decomposition(Decomposition const&) = delete;
  Decomposition& operator=(Decomposition const&) = delete;

  // ICU could not decompose the code point.
  bool failed() const { return failed_; }
  // False when the code point has no decomposition.
  bool exists() const { return length_ > 0; }
  int32_t length() const { return length_; }
  UChar const* units() const { return units_; }

 private:
  UChar inline_[kInlineUnits];
  std::vector<UChar> overflow_;
  UChar const* units_ = inline_;
  int32_t length_ = -1;
  bool failed_ = false;
};

uint32_t lower_case(uint32_t c) {
  if (c < 0x80) return c - 'A' < 26 ? c + ('a' - 'A') : c;
  return static_cast<uint32_t>(u_tolower(static_cast<UChar32>(c)));
}

// Where a mapping sends its code points: convert() collects them, append()
// encodes them in place.
struct CodePointSink {
  std::vector<uint32_t>& out;
  void operator()(uint32_t c) const { out.push_back(c); }
};

struct Utf8Sink {
  std::string& out;
  void operator()(uint32_t c) const {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else {
      append_utf8(c, out);
    }
  }
};

template <class Sink>
void map_lower(uint32_t c, Sink emit) {
  emit(lower_case(c));
}

// The accent-stripping mapping of both normalising traits; kLower selects the
// lower-casing one. A decomposition is reduced to its first unit, which drops
// the combining marks; when lower-casing, the ASCII units right after it are
// kept too, so that compatibility expansions such as "fi" or "viii" survive.
template <bool kLower, class Sink>
void map_unaccented(uint32_t c, Sink emit) {
  if (c <= 0x7F || decomposer == nullptr) {
    emit(kLower ? lower_case(c) : c);
    return;
  }
  Decomposition const decomposition(c);
  if (decomposition.failed()) {
    emit(0x20);
    return;
  }
  if (!decomposition.exists()) {
    auto const converted = qor_convert.find(c);
    if (converted != qor_convert.end()) {
      emit(converted->second);
    } else {
      emit(kLower ? lower_case(c) : c);
    }
    return;
  }
  UChar const* const units = decomposition.units();
  // CJK compatibility ideographs decompose to unified ideographs, which are
  // no plainer form of them; such code points stay as they are.
  if (units[0] > 0x7FFE) {
    emit(c);
    return;
  }
  if (!kLower) {
    emit(units[0]);
    return;
  }
  emit(lower_case(units[0]));
  for (int32_t i = 1; i < decomposition.length() && units[i] <= 0x7E; ++i) {
    emit(lower_case(units[i]));
  }
}

}  // namespace

std::vector<uint32_t> ToLowerCharTraits::convert(uint32_t c) {
  std::vector<uint32_t> out;
  map_lower(c, CodePointSink{out});
  return out;
}

void ToLowerCharTraits::append(uint32_t c, std::string& utf8) { map_lower(c, Utf8Sink{utf8}); }

std::vector<uint32_t> NormalizeCharTraits::convert(uint32_t c) {
  std::vector<uint32_t> out;
  map_unaccented<false>(c, CodePointSink{out});
  return out;
}

void NormalizeCharTraits::append(uint32_t c, std::string& utf8) {
  map_unaccented<false>(c, Utf8Sink{utf8});
}

std::vector<uint32_t> NormalizeToLowerCharTraits::convert(uint32_t c) {
  std::vector<uint32_t> out;
  map_unaccented<true>(c, CodePointSink{out});
  return out;
}

void NormalizeToLowerCharTraits::append(uint32_t c, std::string& utf8) {
  map_unaccented<true>(c, Utf8Sink{utf8});
}

}  // namespace string
}  // namespace qor
