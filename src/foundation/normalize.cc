#include "foundation/normalize.h"

#include <iostream>
#include <string>
#include <utility>

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/unorm2.h>
#include <unicode/utypes.h>
#include <utf8cpp/utf8.h>

#include "foundation/char_traits.h"
#include "foundation/utf8.h"

namespace qor {
namespace string {

namespace {

// Both normalisers are obtained the same way; only the ICU call and the
// message naming it differ. `get` takes the status by reference.
template <class Normalizer, class Get>
Normalizer const* obtain_normalizer(char const* failure_message, Get get) {
  if (!display_icu_error_message) return nullptr;
  UErrorCode status = U_ZERO_ERROR;
  Normalizer const* instance = get(status);
  if (U_FAILURE(status)) {
    std::ios_base::fmtflags const flags = std::cerr.flags();
    std::cerr << failure_message << "0x" << std::hex << static_cast<int>(status) << std::endl;
    std::cerr.flags(flags);
    display_icu_error_message = false;
  }
  return instance;
}

// Decodes `word` and passes every code point through `Traits`.
template <class Traits>
std::string map_word(std::string const& word) {
  std::string out;
  out.reserve(word.size());
  char const* position = word.data();
  char const* const end = position + word.size();
  while (position != end) Traits::append(utf8::next(position, end), out);
  return out;
}

}  // namespace

// Constant-initialised, so the initialisers below can read it.
bool display_icu_error_message = true;

// Defined before the decomposer: a non-null decomposer seen from another
// translation unit's static initialisation then implies a built map.
std::map<uint32_t, uint32_t> const qor_convert = {{0x0141, 0x006C}, {0x0142, 0x006C}};

// The decomposer is obtained first, so an ICU failure there leaves the
// composer null as well without a second attempt.
UNormalizer2 const* const decomposer = init_decomposer();
icu::Normalizer2 const* const composer = init_composer();

UNormalizer2 const* init_decomposer() {
  return obtain_normalizer<UNormalizer2>(
      "Could not init unorm2_getNFKDInstance ",
      [](UErrorCode& status) { return unorm2_getNFKDInstance(&status); });
}

icu::Normalizer2 const* init_composer() {
  return obtain_normalizer<icu::Normalizer2>(
      "Could not init icu::Normalizer2::getNFKCInstance ",
      [](UErrorCode& status) { return icu::Normalizer2::getNFKCInstance(status); });
}

icu::Normalizer2 const* get_composer() { return composer; }

bool is_decomposed(UChar unit) { return unit >= 0x0300 && unit <= 0x036F; }

bool is_decomposed(icu::UnicodeString const& text) {
  for (int32_t i = 0; i < text.length(); ++i) {
    if (is_decomposed(text.charAt(i))) return true;
  }
  return false;
}

icu::UnicodeString compose(icu::UnicodeString const& text) {
  if (composer == nullptr) return text;
  // normalize() fails only on a bogus input or when out of memory; the
  // result is then bogus itself, which callers can see with isBogus().
  UErrorCode status = U_ZERO_ERROR;
  return composer->normalize(text, status);
}

std::string lowercase_word(std::string const& word) { return map_word<ToLowerCharTraits>(word); }

std::string to_lower(std::string const& word) { return map_word<ToLowerCharTraits>(word); }

std::string normalize_word(std::string const& word) {
  return map_word<NormalizeToLowerCharTraits>(word);
}

std::string normalize_word_keep_case(std::string const& word) {
  return map_word<NormalizeCharTraits>(word);
}

bool lower_initial_cap_word(std::string const& word, std::string& out) {
  std::string::const_iterator rest = word.begin();
  UChar32 const first = static_cast<UChar32>(utf8::next(rest, word.end()));
  if (!u_isupper(first)) return false;
  // Built aside so that `out` may be `word` itself.
  std::string lowered;
  lowered.reserve(word.size());
  append_utf8(static_cast<uint32_t>(u_tolower(first)), lowered);
  lowered.append(rest, word.end());
  out = std::move(lowered);
  return true;
}

bool starts_with_lowercase(std::string const& text) {
  if (text.empty()) return false;
  std::string::const_iterator position = text.begin();
  return u_islower(static_cast<UChar32>(utf8::next(position, text.end())));
}

}  // namespace string
}  // namespace qor
