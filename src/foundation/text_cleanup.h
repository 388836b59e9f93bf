// Cleaning of input text and lexicon entries: typographic punctuation folded
// to ASCII, spaced dashes and runs of spaces removed, escapes resolved.
//
// Functions that look at code points decode with the validating UTF-8
// decoder: malformed input raises the UTF-8 library's error
// (utf8::invalid_utf8, utf8::invalid_code_point, utf8::not_enough_room).

#ifndef ZENTAK_FOUNDATION_TEXT_CLEANUP_H_
#define ZENTAK_FOUNDATION_TEXT_CLEANUP_H_

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "foundation/utf8.h"

namespace qor {
namespace string {

// Typographic quotes and primes to their ASCII forms, and the two L with
// stroke to a small l. U+2019 is not among them; cleanup_input_data is the
// one that folds it.
extern std::map<uint32_t, uint32_t> const qor_input_converter;

// `text` with every non-ASCII code point that is a key of
// qor_input_converter replaced by its value.
std::string cleanup_input(std::string const& text);

// `text` with U+2018 and U+2019 turned into an apostrophe.
std::string cleanup_input_data(std::string const& text);

// The normalize_word form of a lexicon entry. When its first '-' or '_' is a
// dash between spaces ("a - b"), spaced dashes are removed and `status` is set
// to 1; when the entry has neither character and normalisation changed it,
// `status` is set to 2. `status` is never set otherwise and never cleared.
std::string cleanup_normalized_entry(std::string const& entry, int32_t& status);

// Resolves the escapes of `text` (see unicode::detail::decode, with
// `escapable` and `error`), trims spaces and control bytes up to 0x0D from
// both ends, collapses runs of spaces, then resolves escapes once more.
void clean_and_trim(std::string& text, std::set<char> const& escapable,
                    unicode::ErrorCode* error);

}  // namespace string
}  // namespace qor

#endif  // ZENTAK_FOUNDATION_TEXT_CLEANUP_H_
