// Questions about single code points asked by sentence splitting,
// tokenization and the transducer matchers, and the test of a code point
// against the character-class symbols that rule transducers carry on arcs.

#ifndef ZENTAK_FOUNDATION_CHAR_CLASS_H_
#define ZENTAK_FOUNDATION_CHAR_CLASS_H_

#include <cstdint>
#include <string>

namespace qor {
namespace string {

// U+00BB and U+201D.
bool closing_quoteations(uint32_t c);

// U+00A0 (no-break space) and whatever ICU's u_isWhitespace accepts.
bool is_whitespace(uint32_t c);

// The inverted marks that open Spanish sentences: U+00A1 and U+00BF.
bool inverted_sentence_begin(uint32_t c);

// A code point that may open a sentence: an inverted mark, an upper-case
// letter (ICU's u_isupper), '-', U+2013 (en dash) or '#'.
bool sentence_begin(uint32_t c);

// U+201C, U+201D, U+2019, U+2018 and U+00BB. Neither U+00AB nor the ASCII
// quotation mark is one.
bool is_quote(uint32_t c);

// ICU's u_isdigit.
bool is_nummber(uint32_t c);

// ICU's u_isspace, negated and as it stands.
bool no_withespace(uint32_t c);
bool withespace(uint32_t c);

// A space or a tab, the only blanks that show as a gap.
bool visual_whitespace(uint32_t c);

// True when `c` belongs to the class written as `symbol`:
//   :name:         one of the names lower, upper, digit, xdigit, alnum, alpha,
//                  punct, title, tested with the ICU function u_is<name>.
//   :#items#:      an explicit list. An item is a code point or two code
//                  points joined by '-' (an inclusive range); code points may
//                  be written as \uXXXX, \xXX or \UXXXXXXXX. The byte before
//                  the closing colon ends the list whatever it is.
// A leading '-' in a list is a member; a list that ends in '-' after an item
// matches nothing from that item on. Symbols of at most four bytes, symbols
// not enclosed in colons and unknown names give false.
//
// Escapes with too few hexadecimal digits throw qor::Exception; any other
// escape is reported on standard error and stands for the escaped character.
// Malformed UTF-8 in a list raises the UTF-8 library's error.
//
// Nothing is allocated: this runs for every arc tried during matching.
bool check_character_class(int32_t c, std::string const& symbol);

}  // namespace string
}  // namespace qor

#endif  // ZENTAK_FOUNDATION_CHAR_CLASS_H_
