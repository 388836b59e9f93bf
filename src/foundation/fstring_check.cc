/*
 * Validates f-string templates. check_fstring_pattern walks each single-brace section with a
 * regex, first checks its shape with check_fstring_variable, then searches it for forbidden words,
 * and counts the sections that pass. check_fstring_variable checks the head against
 * kVariableHeads, then steps through names, calls and indexes by looking for the next separator.
 */
#include "foundation/fstring_check.h"

#include <set>
#include <string_view>

#include "foundation/regex.h"

namespace qor {
namespace compiler {
namespace {

std::set<std::string_view> const kVariableHeads = {
    "capture", "rule", "this", "sentence", "normalize", "camelize", "initial_caps"};
// These end the head and each name; a '.' leads to another name, while '(' and '[' open a call or
// index that is skipped up to its closing character.
constexpr char kSeparators[] = ".([";

// A brace section not preceded by "{" and not followed by "}", without a
// brace inside.
Regex const single_brace_section = zek_regex("(?<!{)\\{([^{}]+)\\}(?!})");
// Words whose evaluation could reach beyond the match.
Regex const forbidden_words = zek_regex(
    "import |open|close|with|execfile|stdin|environ|from |exit|load|exec|eval|input|print|"
    "compile|os\\.|sys\\.|'os\\.'|'sys\\.'|globals|locals|__|memoryview|\\.iter\\(|vars|"
    "breakpoint");

// [a-zA-Z0-9_]+
bool is_name(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    bool const word =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (!word) return false;
  }
  return true;
}

}  // namespace

bool is_fstring_variable_head(std::string_view head) { return kVariableHeads.count(head) != 0; }

bool check_fstring_variable(std::string const& section) {
  // The size test comes first, so front() and back() are read only on a non-empty string.
  if (section.size() < 5 || section.front() != '{' || section.back() != '}') return false;
  std::string_view const body = std::string_view(section).substr(1, section.size() - 2);
  std::size_t const head_end = body.find_first_of(kSeparators);
  if (head_end == std::string_view::npos || !is_fstring_variable_head(body.substr(0, head_end)))
    return false;
  // Trace of "{rule.x(1)[0]}": the head "rule" passes, the name "x" is read, the call is skipped
  // to its ')', a '[' restarts at the index, and its ']' ends the body, so the result is true.
  std::size_t position = head_end + 1;
  while (position < body.size()) {
    std::size_t const separator = body.find_first_of(kSeparators, position);
    if (separator == std::string_view::npos) return is_name(body.substr(position));
    std::string_view const name = body.substr(position, separator - position);
    if (!name.empty() && !is_name(name)) return false;
    if (body[separator] == '.') {
      if (separator + 1 == body.size()) return false;
      position = separator + 1;
      continue;
    }
    // Nesting is not counted: the first matching closing character ends the call or index.
    std::size_t const close = body.find(body[separator] == '(' ? ')' : ']', separator + 1);
    if (close == std::string_view::npos) return false;
    if (close + 1 == body.size()) return true;
    char const next = body[close + 1];
    if (next == '.' || next == ')') {
      position = close + 2;
    } else if (next == '[') {
      position = close + 1;
    } else {
      return false;
    }
  }
  return true;
}

int check_fstring_pattern(std::string const& text) {
  int sections = 0;
  // Sections are checked in text order and the first failure returns at once, so a section that is
  // both malformed and forbidden gives -2.
  for (RegexIterator match(single_brace_section, text.begin(), text.end()), end; match != end;
       ++match) {
    std::string const& section = (*match)[0].str;
    if (!check_fstring_variable(section)) return -2;
    SMatch found;
    // Forbidden words are searched only inside sections, and also inside longer names:
    // "{capture.download}" passes the shape check but holds "load", so the result is -1.
    if (forbidden_words.regex_search(section, found)) return -1;
    ++sections;
  }
  return sections;
}

}  // namespace compiler
}  // namespace qor
