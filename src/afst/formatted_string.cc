/*
 * Parses a small bracket notation for strings of arcs and passes it either to a Builder or to a
 * list of symbols. read_formatted_string reads the text one code point at a time and turns each
 * token into a call on a sink: '(' opens a group, ')' closes it with an optional modifier, '|'
 * separates, and '.', "[...]", backslash escapes and plain characters each give one symbol.
 * BuilderSink forwards these calls to the builder's group and arc methods. SymbolSink only
 * collects symbols, and it stops the reading at the first group token.
 */
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "afst/builder.h"
#include "afst/text_input.h"
#include "foundation/utf8.h"

namespace qor {
namespace afst {

namespace {

// The first `close` from `position` on, or null. Read a code point at a time,
// so that malformed UTF-8 inside brackets raises the UTF-8 library's errors
// as it does everywhere else in the text.
char const* find_closing(char const* position, char const* end, uint32_t close) {
  // The position is taken before next() advances, so the result points at the closing character
  // itself.
  while (position != end) {
    char const* const at = position;
    if (qor::string::unicode::next(position, end) == close) return at;
  }
  return nullptr;
}

// Reads a formatted string token by token: `sink.symbol(text)` for each arc,
// `sink.open()`, `sink.close(modifier)` and `sink.separate()` for the group
// tokens. A sink returning false from one of them stops the reading.
template <class Sink>
void read_formatted_string(char const* text, Sink& sink) {
  // A null text is read as an empty one.
  if (text == nullptr) return;
  char const* position = text;
  char const* const end = text + std::strlen(text);
  while (position != end) {
    char const* const start = position;
    uint32_t const c = qor::string::unicode::next(position, end);
    bool go_on = true;
    switch (c) {
      case '(':
        go_on = sink.open();
        break;
      case ')': {
        std::string modifier;
        // Only the single byte after ')' is looked at: ")*" gives the modifier "*", "){2,3}" gives
        // "2,3", and anything else gives an empty modifier.
        if (position != end && (*position == '*' || *position == '+' || *position == '?')) {
          modifier.assign(1, *position++);
        } else if (position != end && *position == '{') {
          char const* const close = find_closing(position, end, '}');
          // Tokens before the unclosed brace have already reached the sink, so the builder is left
          // with part of the text.
          if (close == nullptr) throw std::runtime_error("missing } braket]");
          modifier.assign(position + 1, close);
          position = close + 1;
        }
        go_on = sink.close(modifier);
        break;
      }
      case '|':
        go_on = sink.separate();
        break;
      case '.':
        // A dot is never a literal: only "\." gives the symbol ".".
        go_on = sink.symbol("??");
        break;
      case '[': {
        // Brackets do not nest, because the first ']' closes the symbol: "[ab]" gives one symbol
        // "ab", and "[]" gives an empty one.
        char const* const close = find_closing(position, end, ']');
        if (close == nullptr) throw std::runtime_error("missing braket ]");
        go_on = sink.symbol(std::string(position, close));
        position = close + 1;
        break;
      }
      case '\\': {
        // A trailing backslash ends the reading without a symbol; otherwise it escapes exactly one
        // code point, so "\(" gives the symbol "(".
        if (position == end) return;
        char const* const literal = position;
        qor::string::unicode::next(position, end);
        go_on = sink.symbol(std::string(literal, position));
        break;
      }
      default:
        // The symbol is the whole code point's bytes, so a multi-byte character is one arc.
        go_on = sink.symbol(std::string(start, position));
        break;
    }
    if (!go_on) return;
  }
}

class BuilderSink {
 public:
  explicit BuilderSink(Builder* builder) : builder_(builder) {}
  bool open() {
    builder_->open_group();
    return true;
  }
  bool close(const std::string& modifier) {
    builder_->close_group(modifier);
    return true;
  }
  bool separate() {
    builder_->separator("union");
    return true;
  }
  bool symbol(const std::string& text) {
    // Every symbol becomes an arc whose output is "eps".
    builder_->pushArc(text, eps_);
    return true;
  }

 private:
  Builder* const builder_;
  std::string const eps_ = "eps";
};

// Collects the symbols of a text without groups.
class SymbolSink {
 public:
  explicit SymbolSink(std::vector<std::string>* symbols) : symbols_(symbols) {}
  // The assignment's value is false, so the first group token stops the reading, leaving only the
  // symbols read before it.
  bool open() { return linear_ = false; }
  bool close(const std::string&) { return linear_ = false; }
  bool separate() { return linear_ = false; }
  bool symbol(std::string text) {
    symbols_->push_back(std::move(text));
    return true;
  }
  bool linear() const { return linear_; }

 private:
  std::vector<std::string>* const symbols_;
  bool linear_ = true;
};

}  // namespace

void add_formatted_string(Builder* builder, char const* text) {
  BuilderSink sink(builder);
  read_formatted_string(text, sink);
}

bool formatted_string_symbols(const std::string& text, std::vector<std::string>* symbols) {
  SymbolSink sink(symbols);
  read_formatted_string(text.c_str(), sink);
  // False when a group token was met; the symbols then stop short of it.
  return sink.linear();
}

void add_formatted_string(Builder* builder, const std::string& text) {
  add_formatted_string(builder, text.c_str());
}

void add_formatted_string(std::shared_ptr<Builder>& builder, char const* text) {
  add_formatted_string(builder.get(), text);
}

void add_formatted_string(std::shared_ptr<Builder>& builder, const std::string& text) {
  add_formatted_string(builder.get(), text.c_str());
}

}  // namespace afst
}  // namespace qor
