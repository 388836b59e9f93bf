#include <cstring>
#include <stdexcept>
#include <string>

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
  while (position != end) {
    char const* const at = position;
    if (qor::string::unicode::next(position, end) == close) return at;
  }
  return nullptr;
}

}  // namespace

void add_formatted_string(Builder* builder, char const* text) {
  if (text == nullptr) return;
  char const* position = text;
  char const* const end = text + std::strlen(text);
  std::string const eps = "eps";
  while (position != end) {
    char const* const start = position;
    uint32_t const c = qor::string::unicode::next(position, end);
    switch (c) {
      case '(':
        builder->open_group();
        break;
      case ')': {
        std::string modifier;
        if (position != end && (*position == '*' || *position == '+' || *position == '?')) {
          modifier.assign(1, *position++);
        } else if (position != end && *position == '{') {
          char const* const close = find_closing(position, end, '}');
          if (close == nullptr) throw std::runtime_error("missing } braket]");
          modifier.assign(position + 1, close);
          position = close + 1;
        }
        builder->close_group(modifier);
        break;
      }
      case '|':
        builder->separator("union");
        break;
      case '.':
        builder->pushArc("??", eps);
        break;
      case '[': {
        char const* const close = find_closing(position, end, ']');
        if (close == nullptr) throw std::runtime_error("missing braket ]");
        builder->pushArc(std::string(position, close), eps);
        position = close + 1;
        break;
      }
      case '\\': {
        if (position == end) return;
        char const* const literal = position;
        qor::string::unicode::next(position, end);
        builder->pushArc(std::string(literal, position), eps);
        break;
      }
      default:
        builder->pushArc(std::string(start, position), eps);
        break;
    }
  }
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
