#include "compiler/frontend/error_handler.h"

#include <algorithm>
#include <sstream>

#include <boost/spirit/home/support/info.hpp>
#include <boost/variant/get.hpp>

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

// A quoted text left open fails where its closing quote was expected, at
// whatever stopped it, often far from the fault. When no quote follows on
// that line the text is unterminated: the position of its opening quote in
// [rule_start, failure). Otherwise, or when the rule expected something
// else, `failure`.
SourceIterator fault_position(SourceIterator rule_start, SourceIterator end,
                              SourceIterator failure, boost::spirit::info const& expected) {
  auto const* closing = boost::get<boost::spirit::utf8_string>(&expected.value);
  if (expected.tag != "literal-char" || closing == nullptr || *closing != "\"") return failure;
  for (auto c = failure.base(); c != end.base() && *c != '\n' && *c != '\r'; ++c) {
    if (*c == '"') return failure;
  }
  SourceIterator const quote = std::find(rule_start, failure, '"');
  return quote == failure ? failure : quote;
}

}  // namespace

void ErrorHandlerImpl::operator()(Diagnostics const& messages, std::string const& rule_name,
                                  SourceIterator rule_start, SourceIterator end,
                                  SourceIterator reported_failure,
                                  boost::spirit::info const& expected) const {
  SourceIterator const failure = fault_position(rule_start, end, reported_failure, expected);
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
