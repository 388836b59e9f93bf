// Case mapping and accent removal of whole words, and the process-wide ICU
// normalisers behind them.
//
// Every word function decodes its input with the validating UTF-8 decoder:
// malformed input raises the UTF-8 library's error (utf8::invalid_utf8,
// utf8::invalid_code_point, utf8::not_enough_room) and returns nothing.

#ifndef ZENTAK_FOUNDATION_NORMALIZE_H_
#define ZENTAK_FOUNDATION_NORMALIZE_H_

#include <cstdint>
#include <map>
#include <string>

#include <unicode/umachine.h>
#include <unicode/uversion.h>

// Declared here so that the ICU C++ headers stay out of every includer.
struct UNormalizer2;
U_NAMESPACE_BEGIN
class Normalizer2;
class UnicodeString;
U_NAMESPACE_END

namespace qor {
namespace string {

// ICU's NFKD instance, used to strip accents code point by code point. Null
// when ICU could not provide it, and also when read from the static
// initialisation of another translation unit that runs before this one's.
extern UNormalizer2 const* const decomposer;

// ICU's NFKC instance, used to recompose text. Null when ICU failed.
extern icu::Normalizer2 const* const composer;

// True until the first failure to obtain a normaliser; the failure is
// reported once and no later attempt is made.
extern bool display_icu_error_message;

// Letters that have no decomposition but are still folded: U+0141 and U+0142
// (L with stroke) both map to a small l.
extern std::map<uint32_t, uint32_t> const qor_convert;

// Ask ICU for the NFKD / NFKC instance. On failure a message naming the ICU
// call and the status in hexadecimal goes to standard error, the flag above is
// cleared and null is returned; with the flag already cleared ICU is not asked.
UNormalizer2 const* init_decomposer();
icu::Normalizer2 const* init_composer();

icu::Normalizer2 const* get_composer();

// True for the combining diacritical marks U+0300 to U+036F.
bool is_decomposed(UChar unit);
// True when any UTF-16 unit of `text` is a combining diacritical mark.
bool is_decomposed(icu::UnicodeString const& text);

// The NFKC form of `text`; `text` itself when there is no composer.
icu::UnicodeString compose(icu::UnicodeString const& text);

// `word` with every code point replaced by its ICU simple lower-case mapping.
// The two names give the same result.
std::string lowercase_word(std::string const& word);
std::string to_lower(std::string const& word);

// `word` lower-cased and without accents ("Énergie" -> "energie"), see
// NormalizeToLowerCharTraits.
std::string normalize_word(std::string const& word);

// `word` without accents, case kept ("Énergie" -> "Energie"), see
// NormalizeCharTraits.
std::string normalize_word_keep_case(std::string const& word);

// When the first code point of `word` is upper case: sets `out` to the word
// with that code point lower-cased and returns true. Otherwise returns false
// and leaves `out` alone. An empty word raises utf8::not_enough_room.
bool lower_initial_cap_word(std::string const& word, std::string& out);

// True when `text` starts with a lower-case code point; false when empty.
bool starts_with_lowercase(std::string const& text);

}  // namespace string
}  // namespace qor

#endif  // ZENTAK_FOUNDATION_NORMALIZE_H_
