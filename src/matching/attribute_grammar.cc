#include "matching/attribute_grammar.h"

#include <algorithm>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "foundation/logging.h"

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

// A position in an attribute string, with the steps both grammars share.
class Cursor {
 public:
  explicit Cursor(std::string const& text) : text_(text) {}

  std::size_t position() const { return position_; }
  void reset(std::size_t position) { position_ = position; }
  bool done() const { return position_ == text_.size(); }
  bool at(char c) const { return position_ < text_.size() && text_[position_] == c; }
  bool at(std::string_view s) const { return text_.substr(position_, s.size()) == s; }

  bool consume(char c) {
    if (!at(c)) return false;
    ++position_;
    return true;
  }

  void skip_blanks() {
    while (position_ < text_.size() && is_blank(text_[position_])) ++position_;
  }

  // Every byte up to "=", one at least, then the "=".
  bool key(std::string& key) {
    std::size_t const equals = text_.find('=', position_);
    if (equals == std::string_view::npos || equals == position_) return false;
    key.assign(text_.substr(position_, equals - position_));
    position_ = equals + 1;
    return true;
  }

  // """text""": at least one byte before the closing three quotes.
  bool raw(std::string& value) {
    if (!at(kTripleQuote)) return false;
    std::size_t const first = position_ + kTripleQuote.size();
    std::size_t const close = text_.find(kTripleQuote, first);
    if (close == std::string_view::npos || close == first) return false;
    value.assign(text_.substr(first, close - first));
    position_ = close + kTripleQuote.size();
    return true;
  }

  std::string_view const text_;

 private:
  std::size_t position_ = 0;
};

// "@" then pairs separated by ";"; `Grammar::pair` reads one pair, leaving
// the cursor where it was when it fails. `skip` says whether white space is
// skipped around the separators. The pairs read go to `pairs` even on
// failure.
template <class Grammar>
bool parse_list(Cursor& in, Grammar& grammar, bool skip, Attributes& pairs) {
  if (!in.consume('@')) return false;
  if (skip) in.skip_blanks();
  if (!grammar.pair(in, pairs)) return false;
  for (;;) {
    std::size_t const before = in.position();
    if (skip) in.skip_blanks();
    if (!in.consume(';')) {
      in.reset(before);
      break;
    }
    if (skip) in.skip_blanks();
    if (!grammar.pair(in, pairs)) {
      in.reset(before);
      break;
    }
  }
  return true;
}

}  // namespace

// The grammar of the attributes of inserted concepts (see parse_attributes).
class attribute_parser {
 public:
  bool start(Cursor& in, Attributes& pairs) { return parse_list(in, *this, false, pairs); }

  bool pair(Cursor& in, Attributes& pairs) {
    std::size_t const before = in.position();
    std::string key;
    if (!in.key(key)) return false;
    std::string text;
    if (quoted(in, text) || in.raw(text)) {
      pairs.add(Attributes::value_type(std::move(key), std::move(text)));
    } else if (in.at(std::string_view("f\""))) {
      in.consume('f');
      if (!in.raw(text) && !quoted(in, text)) {
        throw std::runtime_error(
            "attribute value: expected \"...\" or \"\"\"...\"\"\" after f at position " +
            std::to_string(in.position()) + " of " + std::string(in.text_));
      }
      pairs.add(Attributes::value_type(std::move(key),
                                       AttributeFormatValue{std::move(text), std::string()}));
    } else if (unquoted(in, text)) {
      pairs.add(Attributes::value_type(std::move(key), std::move(text)));
    } else {
      in.reset(before);
      return false;
    }
    return true;
  }

 private:
  // "text": at least one byte; \" stands for a double quote.
  static bool quoted(Cursor& in, std::string& value) {
    if (!in.at('"')) return false;
    std::string_view const text = in.text_;
    std::string content;
    std::size_t i = in.position() + 1;
    while (i < text.size() && text[i] != '"') {
      if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '"') ++i;
      content += text[i++];
    }
    if (content.empty() || i == text.size()) return false;
    value = std::move(content);
    in.reset(i + 1);
    return true;
  }

  // Everything up to the next ";", at least one byte.
  static bool unquoted(Cursor& in, std::string& value) {
    std::string_view const text = in.text_;
    std::size_t const end = std::min(text.find(';', in.position()), text.size());
    if (end == in.position()) return false;
    value.assign(text.substr(in.position(), end - in.position()));
    in.reset(end);
    return true;
  }
};

// The grammar of the attribute tests of the rule matchers (see
// parse_attributes_matcher).
class attribute_parser_matcher {
 public:
  bool start(Cursor& in, Attributes& pairs) { return parse_list(in, *this, true, pairs); }

  bool pair(Cursor& in, Attributes& pairs) {
    std::size_t const before = in.position();
    std::string key;
    std::string value;
    if (!in.key(key)) return false;
    in.skip_blanks();
    if (!quoted(in, value) && !slashed(in, value) && !in.raw(value)) {
      in.reset(before);
      return false;
    }
    pairs.add(Attributes::value_type(std::move(key), std::move(value)));
    return true;
  }

 private:
  // "text", kept with its opening quote: \" gives the backslash alone (the
  // quote is dropped), a backslash before anything else stays with the byte
  // after it.
  static bool quoted(Cursor& in, std::string& value) {
    if (!in.at('"')) return false;
    std::string_view const text = in.text_;
    std::string content = "\"";
    std::size_t i = in.position() + 1;
    while (i < text.size() && text[i] != '"') {
      if (text[i] == '\\') {
        if (i + 1 == text.size()) return false;
        content += '\\';
        if (text[i + 1] != '"') content += text[i + 1];
        i += 2;
        continue;
      }
      content += text[i++];
    }
    if (content.size() == 1 || i == text.size()) return false;
    value = std::move(content);
    in.reset(i + 1);
    return true;
  }

  // /text/, kept with its opening slash.
  static bool slashed(Cursor& in, std::string& value) {
    if (!in.at('/')) return false;
    std::string_view const text = in.text_;
    std::size_t const close = text.find('/', in.position() + 1);
    if (close == std::string_view::npos || close == in.position() + 1) return false;
    value.assign(text.substr(in.position(), close - in.position()));
    in.reset(close + 1);
    return true;
  }
};

template <class Grammar>
Attributes parse_attributes_with_grammer(std::string const& text) {
  Attributes pairs;
  if (text.empty()) return pairs;
  Grammar grammar;
  Cursor in(text);
  in.skip_blanks();
  bool ok = grammar.start(in, pairs);
  if (ok) {
    in.skip_blanks();
    ok = in.done();
  }
  if (!ok) {
    wlog::log(wlog::kRuntime, wlog::kWarning,
              [&](std::ostream& out) { out << "ERROR:[" << text << "]"; });
  }
  return pairs;
}

template Attributes parse_attributes_with_grammer<attribute_parser>(std::string const&);
template Attributes parse_attributes_with_grammer<attribute_parser_matcher>(std::string const&);

Attributes parse_attributes(std::string const& text) {
  return parse_attributes_with_grammer<attribute_parser>(text);
}

Attributes parse_attributes_matcher(std::string const& text) {
  return parse_attributes_with_grammer<attribute_parser_matcher>(text);
}

}  // namespace qor
