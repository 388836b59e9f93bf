/*
 * Turns statement decorators into TestCase records. "@test" opens a test, and the "@expected",
 * "@not_expected", "@dependency" and "@language" decorators after it fill the test that current_
 * points at, while each rule is handed to the callback. "@stem" switches reading off and on, and a
 * "@test" met while reading is off becomes a warning. When the language does not match the context
 * language, no test is kept and later decorators are ignored until the next "@test".
 */
#include "compiler/passes/test_decorators.h"

#include <cctype>
#include <utility>

#include "compiler/frontend/diagnostics.h"
#include "foundation/text_cleanup.h"

namespace qor {
namespace compiler {
namespace {

constexpr std::int64_t kTestDisabledCode = 256;

bool is_trimmed_byte(char c) {
  auto const byte = static_cast<unsigned char>(c);
  // Space and every byte from 0x00 to 0x0D count, which takes in tab, newline and carriage return.
  return byte == 0x20 || byte <= 0x0D;
}

void trim(std::string& text) {
  std::size_t end = text.size();
  while (end > 0 && is_trimmed_byte(text[end - 1])) --end;
  std::size_t begin = 0;
  while (begin < end && is_trimmed_byte(text[begin])) ++begin;
  text = text.substr(begin, end - begin);
}

std::string without_spaces(std::string const& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    // Unlike trim, this removes every std::isspace character, inner ones included.
    if (!std::isspace(static_cast<unsigned char>(c))) out.push_back(c);
  }
  return out;
}

std::string test_disabled(std::string const& sentence) {
  return "Test disabled: '" + sentence + "'";
}

}  // namespace

std::string make_string_identifier(std::string& text) {
  trim(text);
  std::string identifier = without_spaces(text);
  // U+2019 in UTF-8. Each one becomes "'", and the search goes on one byte past the replacement; "
  // it’s  ok " gives text "it’s  ok" and identifier "it'sok".
  static std::string const kRightQuote = "\xE2\x80\x99";
  for (std::size_t at = identifier.find(kRightQuote); at != std::string::npos;
       at = identifier.find(kRightQuote, at + 1)) {
    identifier.replace(at, kRightQuote.size(), "'");
  }
  return identifier;
}

ExpectedResult::ExpectedResult(std::string const& item) {
  // Splitting at the last "=" keeps any "=" inside the text: "a=b = X" gives text "a=b" and uri
  // "X".
  auto const pos = item.rfind('=');
  text = item.substr(0, pos);
  identifier = make_string_identifier(text);
  // Without "=" the whole item is the text and uri stays empty.
  if (pos == std::string::npos) return;
  uri = item.substr(pos + 1);
  trim(uri);
}

ExpectedResult::ExpectedResult(std::string const& text_in, std::string const& uri_in)
    : text(string::cleanup_input_data(text_in)), identifier(without_spaces(text)), uri(uri_in) {}

StatementDecoratorsVisitor::StatementDecoratorsVisitor(std::vector<TestCase>& tests,
                                                       OnRule on_rule,
                                                       std::string context_language)
    : tests_(tests), on_rule_(std::move(on_rule)), context_language_(std::move(context_language)) {}

void StatementDecoratorsVisitor::walk(ast::node::Root const& root) {
  ast::Visitor<StatementDecoratorsVisitor>(*this).walk(root);
}

bool StatementDecoratorsVisitor::enter(ast::node::Rule const& rule) {
  on_rule_(rule);
  return false;
}

bool StatementDecoratorsVisitor::valid() const {
  // The size check also covers the caller emptying tests_ after a rule while current_ still holds
  // an index.
  return current_ != -1 && static_cast<std::size_t>(current_) < tests_.size();
}

bool StatementDecoratorsVisitor::enter(ast::node::StatementDecorator const& decorator) {
  auto const& keyword = decorator.keyword;
  auto const& text = decorator.text;
  auto const line = static_cast<std::int32_t>(decorator.location.position());
  std::int32_t const column = decorator.column;
  // Handled before the enabled_ check so that "on" can switch reading back on.
  if (keyword == "stem") {
    enabled_ = text == "on";
    return false;
  }
  if (!enabled_) {
    if (keyword == "test") {
      // While reading is off only "@test" is reported; other decorators are dropped silently.
      compiler_warning(test_disabled(text), line, column, kTestDisabledCode);
    }
    return false;
  }
  if (keyword == "test") {
    // language_ keeps the value of the last "@language" seen, so it also applies to this new test;
    // on a mismatch there is no current test and its decorators are ignored.
    if (!language_.empty() && language_ != context_language_) {
      current_ = -1;
    } else {
      tests_.emplace_back();
      tests_.back().sentence = text;
      tests_.back().line = line;
      tests_.back().column = column;
      current_ = static_cast<std::int32_t>(tests_.size() - 1);
    }
  } else if (keyword == "expected") {
    // Ignored when there is no current test (none yet, or skipped for its language).
    if (valid()) tests_[current_].expected.emplace_back(text);
  } else if (keyword == "not_expected") {
    if (!valid()) return false;
    // A space or "=" means the text = uri form, which "@not_expected" rejects with an error and
    // does not record.
    if (text.find_first_of(" =") != std::string::npos) {
      compiler_error(
          "Invalid test statement '@not_expected' only accepts a URI, ex: '@not_expected: "
          "Person'",
          line, column, "", 0);
    } else {
      tests_[current_].not_expected.emplace_back(text);
    }
  } else if (keyword == "dependency") {
    if (valid()) tests_[current_].dependencies.emplace_back(text);
  } else if (keyword == "language") {
    language_ = text;
    // On a mismatch the current test is erased. It is always the last one pushed, so no other
    // index shifts.
    if (!language_.empty() && language_ != context_language_ && valid()) {
      compiler_warning(test_disabled(tests_[current_].sentence), line, column,
                       kTestDisabledCode);
      tests_.erase(tests_.begin() + current_);
      current_ = -1;
    } else if (valid()) {
      // On a match or an empty language, the text is stored as the test's language.
      tests_[current_].language = text;
    }
  }
  return false;
}

}  // namespace compiler
}  // namespace qor
