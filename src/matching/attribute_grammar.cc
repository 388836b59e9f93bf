#include "matching/attribute_grammar.h"

#include <algorithm>
#include <iostream>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace qor {
namespace {

constexpr std::string_view kTripleQuote = "\"\"\"";

bool is_blank(char c) {
  switch (static_cast<unsigned char>(c)) {
    case '\t':
    case '\n':
    case '\v':
    case '\f':
    case '\r':
    case ' ':
    case 0x85:
    case 0xA0:
      return true;
    default:
      return false;
  }
}

// One left-to-right pass over an attribute string. Each rule either
// consumes its input and returns true, or leaves the position where it was
// and returns false, so alternatives can be tried in turn.
class AttributeParser {
 public:
  explicit AttributeParser(std::string const& text) : text_(text) {}

  // The whole text; the pairs read go to `pairs` even on failure.
  bool parse(Attributes& pairs) {
    skip_blanks();
    if (!consume('@') || !pair(pairs)) return false;
    for (;;) {
      std::size_t const before = position_;
      if (!consume(';')) break;
      if (!pair(pairs)) {
        position_ = before;
        break;
      }
    }
    skip_blanks();
    return position_ == text_.size();
  }

 private:
  bool pair(Attributes& pairs) {
    std::size_t const before = position_;
    std::size_t const equals = text_.find('=', position_);
    if (equals == std::string_view::npos || equals == position_) return false;
    std::string key(text_.substr(position_, equals - position_));
    position_ = equals + 1;
    std::string text;
    if (quoted(text) || raw(text)) {
      pairs.add(Attributes::value_type(std::move(key), std::move(text)));
    } else if (consume('f')) {
      if (!raw(text) && !quoted(text)) {
        throw std::runtime_error(
            "attribute value: expected \"...\" or \"\"\"...\"\"\" after f at position " +
            std::to_string(position_) + " of " + std::string(text_));
      }
      pairs.add(Attributes::value_type(std::move(key),
                                       AttributeFormatValue{std::move(text), std::string()}));
    } else if (unquoted(text)) {
      pairs.add(Attributes::value_type(std::move(key), std::move(text)));
    } else {
      position_ = before;
      return false;
    }
    return true;
  }

  // "text": at least one byte; \" stands for a double quote.
  bool quoted(std::string& value) {
    if (!at('"')) return false;
    std::string content;
    std::size_t i = position_ + 1;
    while (i < text_.size() && text_[i] != '"') {
      if (text_[i] == '\\' && i + 1 < text_.size() && text_[i + 1] == '"') ++i;
      content += text_[i++];
    }
    if (content.empty() || i == text_.size()) return false;
    value = std::move(content);
    position_ = i + 1;
    return true;
  }

  // """text""": at least one byte before the closing three quotes.
  bool raw(std::string& value) {
    if (text_.substr(position_, kTripleQuote.size()) != kTripleQuote) return false;
    std::size_t const first = position_ + kTripleQuote.size();
    std::size_t const close = text_.find(kTripleQuote, first);
    if (close == std::string_view::npos || close == first) return false;
    value.assign(text_.substr(first, close - first));
    position_ = close + kTripleQuote.size();
    return true;
  }

  // Everything up to the next ";", at least one byte.
  bool unquoted(std::string& value) {
    std::size_t const end = std::min(text_.find(';', position_), text_.size());
    if (end == position_) return false;
    value.assign(text_.substr(position_, end - position_));
    position_ = end;
    return true;
  }

  bool at(char c) const { return position_ < text_.size() && text_[position_] == c; }

  bool consume(char c) {
    if (!at(c)) return false;
    ++position_;
    return true;
  }

  void skip_blanks() {
    while (position_ < text_.size() && is_blank(text_[position_])) ++position_;
  }

  std::string_view const text_;
  std::size_t position_ = 0;
};

}  // namespace

Attributes parse_attributes(std::string const& text) {
  Attributes pairs;
  if (text.empty()) return pairs;
  if (!AttributeParser(text).parse(pairs)) std::cout << "ERROR:[" << text << "]" << std::endl;
  return pairs;
}

}  // namespace qor
