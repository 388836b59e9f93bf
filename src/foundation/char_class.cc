#include "foundation/char_class.h"

#include <functional>
#include <map>
#include <set>
#include <string_view>

#include <unicode/uchar.h>

#include "foundation/utf8.h"

namespace qor {
namespace string {
namespace {

using ClassPredicate = UBool (*)(UChar32);

// Keyed with a transparent comparator so that a name sliced out of a symbol
// is looked up as a string_view, without building a std::string per arc.
using ClassTable = std::map<std::string, ClassPredicate, std::less<>>;

// A function-local static rather than a namespace-scope one: matchers built
// during another unit's static initialisation may already ask for a class.
ClassTable const& class_table() {
  static ClassTable const table = {
      {"lower", &u_islower}, {"upper", &u_isupper}, {"digit", &u_isdigit},
      {"xdigit", &u_isxdigit}, {"alnum", &u_isalnum}, {"alpha", &u_isalpha},
      {"punct", &u_ispunct}, {"title", &u_istitle},
  };
  return table;
}

bool in_list(uint32_t c, std::string::const_iterator position, std::string::const_iterator end) {
  // Lists resolve only the hexadecimal escapes; every other escape stands for
  // the escaped character.
  static std::set<char> const kNoEscapable;
  while (position != end) {
    uint32_t const d = unicode::next_parse(position, end, kNoEscapable);
    if (position == end) return c == d;
    if (*position == '-') {
      ++position;
      if (position == end) return false;
      uint32_t const e = unicode::next_parse(position, end, kNoEscapable);
      if (d <= c && c <= e) return true;
    } else if (c == d) {
      return true;
    }
  }
  return false;
}

}  // namespace

bool closing_quoteations(uint32_t c) { return c == 0x00BB || c == 0x201D; }

bool is_whitespace(uint32_t c) { return c == 0x00A0 || u_isWhitespace(static_cast<UChar32>(c)); }

bool inverted_sentence_begin(uint32_t c) { return c == 0x00A1 || c == 0x00BF; }

bool sentence_begin(uint32_t c) {
  return inverted_sentence_begin(c) || u_isupper(static_cast<UChar32>(c)) || c == '-' ||
         c == 0x2013 || c == '#';
}

bool is_quote(uint32_t c) {
  return c == 0x201C || c == 0x201D || c == 0x2019 || c == 0x2018 || c == 0x00BB;
}

bool is_nummber(uint32_t c) { return u_isdigit(static_cast<UChar32>(c)); }

bool no_withespace(uint32_t c) { return !withespace(c); }

bool withespace(uint32_t c) { return u_isspace(static_cast<UChar32>(c)); }

bool visual_whitespace(uint32_t c) { return c == ' ' || c == '\t'; }

bool check_character_class(int32_t c, std::string const& symbol) {
  if (symbol.size() <= 4 || symbol.front() != ':' || symbol.back() != ':') return false;
  if (symbol[1] == '#') {
    // The list lies between ":#" and the closing byte before the final colon.
    return in_list(static_cast<uint32_t>(c), symbol.begin() + 2, symbol.end() - 2);
  }
  ClassTable const& table = class_table();
  auto const entry = table.find(std::string_view(symbol).substr(1, symbol.size() - 2));
  return entry != table.end() && entry->second(c);
}

}  // namespace string
}  // namespace qor
