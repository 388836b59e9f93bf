// Camel-case and URI forms of names ("new york" -> "New_York", "São Paulo"
// -> "SaoPaulo").
//
// The word is decoded with the validating UTF-8 decoder: malformed input
// raises the UTF-8 library's error (a word that ends inside a sequence:
// utf8::not_enough_room).

#ifndef ZENTAK_FOUNDATION_NAME_FORMS_H_
#define ZENTAK_FOUNDATION_NAME_FORMS_H_

#include <string>

namespace qor {
namespace string {

// Each part of `word` with its first code point upper-cased and the rest
// lower-cased. A space or '-' between parts becomes `separator` (nothing when
// it is NUL); a '.' is kept and also starts a new part. The first code point
// of a part is taken as it is even when it is a space, '-' or '.'.
//   camel_case_word("new york", '_')  == "New_York"
//   camel_case_word("McDonald", '\0') == "Mcdonald"
//   camel_case_word("e.on", '\0')     == "E.On"
std::string camel_case_word(std::string const& word, char separator);

// As camel_case_word, except that only the run of capitals after a part's
// first code point is lower-cased; from the first other code point on, the
// part is kept as written.
//   uri_camel_case_word("McDonald", '\0')     == "McDonald"
//   uri_camel_case_word("IBM research", '\0') == "IbmResearch"
std::string uri_camel_case_word(std::string const& word, char separator);

// uri_camel_case_word of the accent-free form (normalize_word_keep_case) of
// `text`, with no separator: make_uri("São Paulo") == "SaoPaulo".
std::string make_uri(std::string const& text);

}  // namespace string
}  // namespace qor

#endif  // ZENTAK_FOUNDATION_NAME_FORMS_H_
