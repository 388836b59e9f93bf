/*
 * Gives a word one reading or none from the ICU general categories of its code points, scanned in
 * order. The first punctuation or currency sign returns at once; otherwise a decimal digit
 * anywhere gives a number reading, and a capitalised word gives a proper-name reading. Nothing is
 * stored between calls.
 */
#include "afst/icu_lookup.h"

#include <iostream>

#include <unicode/uchar.h>

#include "foundation/utf8.h"

namespace qor {
namespace afst {

// The converter is unused.
ICULookup::ICULookup(std::shared_ptr<ILookupConverter>) {}

int ICULookup::type() const { return 10; }

std::vector<std::string> ICULookup::up(const std::string& word) {
  if (word.empty()) return {};
  bool digit_seen = false;
  bool capital_first = false;
  bool proper = false;
  char const* position = word.data();
  char const* const end = position + word.size();
  // i counts code points, not bytes, so i == 0 is the first character.
  for (size_t i = 0; position != end; ++i) {
    UChar32 const c = static_cast<UChar32>(qor::string::unicode::next(position, end));
    switch (u_charType(c)) {
      case U_START_PUNCTUATION:
      case U_INITIAL_PUNCTUATION:
        return {word + "+Punct-Open"};
      case U_END_PUNCTUATION:
      case U_FINAL_PUNCTUATION:
        return {word + "+Punct-Close"};
      case U_CURRENCY_SYMBOL:
        return {word + "+Nn-Sym+currency"};
      case U_DASH_PUNCTUATION:
      case U_CONNECTOR_PUNCTUATION:
      case U_OTHER_PUNCTUATION:
        // The test is on the word's first byte, not on the punctuation found.
        return {(word[0] == '#' ? "\\" : "") + word + "+Punct"};
      case U_DECIMAL_DIGIT_NUMBER:
        digit_seen = true;
        break;
      case U_UPPERCASE_LETTER:
        if (i == 0) capital_first = true;
        break;
      case U_LOWERCASE_LETTER:
      case U_OTHER_LETTER:
        // E.g. "McD": "M" sets capital_first, "c" sets proper, and "D", an upper-case letter,
        // leaves it, so the result is "McD+Prop-Std".
        if (i > 0 && capital_first) proper = true;
        break;
      default:
        // Any other category, such as a space or a symbol, clears proper; a later lower-case
        // letter can set it again.
        proper = false;
        break;
    }
  }
  // A digit wins over capitalisation: "A1b" reads as a number.
  if (digit_seen) return {word + "+Num-Std"};
  if (proper) return {word + "+Prop-Std"};
  return {};
}

void ICULookup::print_results(const std::string& word) {
  for (std::string const& reading : up(word)) std::cout << "  -g- " << reading << std::endl;
}

}  // namespace afst
}  // namespace qor
