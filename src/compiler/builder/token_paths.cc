#include "compiler/builder/token_paths.h"

#include <string>

#include "afst/builder.h"
#include "afst/text_input.h"
#include "compiler/builder/rule_fst.h"
#include "format/encoder_markers.h"
#include "foundation/exception.h"
#include "foundation/pos_table.h"
#include "foundation/utf8.h"

namespace qor {
namespace compiler {
namespace {

std::string marker(std::uint32_t code_point) { return string::from_uint(code_point); }

void push(afst::Builder& encoder, std::string const& symbol) { encoder.pushArc(symbol, "eps"); }

// The marker, the text in pattern syntax, U+EF07.
void push_text(afst::Builder& encoder, std::uint32_t code_point, std::string const& text) {
  push(encoder, marker(code_point));
  afst::add_formatted_string(&encoder, text);
  push(encoder, marker(encoder_marker::kEndOfText));
}

// A 16-bit length as the code point of the same value.
std::string length_point(std::int16_t value) {
  auto const unit = static_cast<std::uint16_t>(value);
  if (unit >= 0xD800 && unit <= 0xDFFF) {
    throw FatalException("token length cannot be encoded: " + std::to_string(value));
  }
  return string::from_uint(static_cast<std::uint32_t>(unit));
}

}  // namespace

void push_id(afst::Builder& encoder, std::uint64_t id) {
  push(encoder, marker(encoder_marker::kId) + std::to_string(id));
}

bool push_token_path(afst::Builder& encoder, ast::node::RuleToken const& token, std::uint64_t id) {
  if (detail::is_any_token(token)) return false;
  encoder.open_rule();
  if (token.length) {
    std::string symbol = marker(encoder_marker::kLength) + length_point(token.length->first);
    if (token.length->second) symbol += length_point(*token.length->second);
    push(encoder, symbol);
  }
  if (token.literal) push_text(encoder, encoder_marker::kLiteral, *token.literal);
  if (token.stem) push_text(encoder, encoder_marker::kStem, *token.stem);
  if (token.pos) {
    std::uint32_t const root = language::pos_table::get_root_pos_id(*token.pos);
    if (root != 0) {
      push(encoder, marker(encoder_marker::kPosClass) + string::from_uint(root >> 16));
    } else {
      push_text(encoder, encoder_marker::kPosText, *token.pos);
    }
  }
  for (std::string const& name : token.properties) {
    push(encoder, marker(encoder_marker::kProperty) + name);
  }
  if (token.head) push_text(encoder, encoder_marker::kHead, *token.head);
  for (std::string const& value : token.components) {
    push_text(encoder, encoder_marker::kComponent, value);
  }
  push_id(encoder, id);
  encoder.close_rule();
  return true;
}

}  // namespace compiler
}  // namespace qor
