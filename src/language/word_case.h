// Case tests and case changes on the letters of a UTF-8 word, as sentence
// analysis makes them: by code point, with ICU's character properties and
// simple case mappings. Malformed UTF-8 raises the UTF-8 library's errors.

#ifndef ZENTAK_LANGUAGE_WORD_CASE_H_
#define ZENTAK_LANGUAGE_WORD_CASE_H_

#include <cstdint>
#include <string>

namespace qor {
namespace word_case {

// The first code point of `word`; 0 for an empty word.
std::uint32_t first_char(std::string const& word);
// Whether the first (second) code point is an upper-case (lower-case)
// letter; false when the word has none.
bool first_is_upper(std::string const& word);
bool second_is_lower(std::string const& word);
// Whether the word is exactly one code point.
bool is_one_char(std::string const& word);
// Raises the UTF-8 library's error when `word` is not well-formed UTF-8.
void check_utf8(std::string const& word);

// The word with its first code point lower-cased (upper-cased), the rest
// unchanged.
std::string lower_first(std::string const& word);
std::string upper_first(std::string const& word);
// Every code point lower-cased.
std::string lower_all(std::string const& word);

}  // namespace word_case
}  // namespace qor

#endif  // ZENTAK_LANGUAGE_WORD_CASE_H_
