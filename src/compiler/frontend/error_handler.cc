#include "compiler/frontend/error_handler.h"

#include <algorithm>
#include <sstream>

#include <boost/spirit/home/support/info.hpp>

#include "compiler/frontend/grammar_context.h"
#include "compiler/frontend/parser_messages.h"
#include "compiler/frontend/source_position.h"
#include "foundation/utf8.h"

namespace qor {
namespace compiler {
namespace parser {
namespace {

constexpr int kExcerptCharacters = 9;

std::string select_message(Diagnostics const& messages, std::string const& rule_name,
                           boost::spirit::info const& expected) {
  if (char const* text = messages[expected.tag.c_str()]) return text;
  if (char const* text = messages[rule_name.c_str()]) return text;
  return "Invalid syntax: expected " + expected.tag + " in " + rule_name;
}

}  // namespace

void ErrorHandlerImpl::operator()(Diagnostics const& messages, std::string const& rule_name,
                                  SourceIterator rule_start, SourceIterator end,
                                  SourceIterator failure,
                                  boost::spirit::info const& expected) const {
  auto const bound = rule_start.base();
  auto const position = failure.base();
  auto excerpt_begin = position;
  for (int i = 0; i < kExcerptCharacters && excerpt_begin != bound; ++i) {
    auto const previous = string::unicode::decrement(excerpt_begin, bound);
    if (previous == excerpt_begin) break;
    excerpt_begin = previous;
  }
  auto excerpt_end = position;
  for (int i = 0; i < kExcerptCharacters && excerpt_end != end.base(); ++i) {
    std::uint32_t const c = string::unicode::next(excerpt_end, end.base());
    if (c == '\n' || c == '\r') break;
  }

  std::string excerpt = "... " + std::string(excerpt_begin, excerpt_end) + " ...";
  std::replace_if(
      excerpt.begin(), excerpt.end(), [](char c) { return c == '\n' || c == '\t' || c == '\r'; },
      ' ');
  std::string const caret = std::string(4 + (position - excerpt_begin), '-') + "^";

  // The rule may have begun anywhere on the line: the column counts from the
  // line's start in the file.
  std::int32_t const column = source_column(failure);
  compiler_error(select_message(messages, rule_name, expected),
                 static_cast<std::int32_t>(failure.position()), column, "", 0);
  compiler_error_marker(excerpt, -1, column);
  compiler_error_marker(caret, -1, column);
}

}  // namespace parser

std::vector<std::string> collect_formatted_errors(results::ApiErrorInfo::Sinks const& sinks) {
  std::vector<std::string> result;
  for (auto const& [source, records] : sinks) {
    for (DiagnosticsInfo const& record : records) {
      std::ostringstream text;
      if (record.line != -1) {
        text << source;
      } else {
        text << std::string(source.size() + 8, ' ');
      }
      text << record;
      result.push_back(text.str());
    }
  }
  return result;
}

}  // namespace compiler
}  // namespace qor
