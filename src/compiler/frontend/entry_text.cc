/*
 * Supplies the text actions the entry grammars call. It defines the escape sets passed to
 * clean_and_trim, and end actions that clean an entry and report any cleanup error as a warning at
 * the entry's source location. It also converts code points and checks character classes, turning
 * each into its generated form or reporting it. Escape problems only warn and never refuse an
 * entry. Character class problems are errors that yield "[:none:]".
 */
#include "compiler/frontend/entry_text.h"

#include <sstream>

#include "compiler/frontend/diagnostics.h"
#include "foundation/text_cleanup.h"
#include "foundation/utf8.h"

namespace qor {
namespace compiler {
namespace parser {
namespace action {

namespace {

std::set<char> with(std::set<char> set, char const* extra) {
  for (; *extra != '\0'; ++extra) set.insert(*extra);
  return set;
}

// Bytes 0x00 to 0x0D and the space count as blank. The unsigned cast keeps bytes above 0x7F from
// comparing as negative, so they are never blank.
bool is_blank(char c) { return static_cast<unsigned char>(c) <= 0x0D || c == ' '; }

constexpr std::int64_t kRefusedEscapeCode = 64;

std::string source_text(SourceRange const& range) {
  return std::string(range.begin(), range.end());
}

}  // namespace

std::set<char> const regex_escape_set = {'.', '*', '\\', '+', '?', ':', '(', ')',
                                         '[', ']', '{', '}', ',', '|', '$'};
// Token entries add the quote marks and '=' to the base set, while lexicon entries add only the
// quote marks.
std::set<char> const token_entry_escape_set = with(regex_escape_set, "'\"=");
std::set<char> const lexicon_entry_escape_set = with(regex_escape_set, "'\"");

std::set<std::string> const possible_character_properties = {
    "alnum", "alpha", "digit", "lower", "title", "upper", "xdigit"};

// For example, "\t ab \n" gives "ab". An all-blank text gives an empty string.
std::string trim_blank_bytes(std::string const& text) {
  std::size_t first = 0;
  std::size_t last = text.size();
  while (first < last && is_blank(text[first])) ++first;
  while (last > first && is_blank(text[last - 1])) --last;
  return text.substr(first, last - first);
}

std::string cleanup_entry(std::string& text) {
  string::unicode::ErrorCode error;
  string::clean_and_trim(text, regex_escape_set, &error);
  return text;
}

std::string on_decorator(std::string& text) { return cleanup_entry(text); }

bool cleanup_location_token_entry(SourceRange const& range, std::string& text) {
  // The warning quotes the entry's source as written, not the assembled text.
  std::string const raw = source_text(range);
  string::unicode::ErrorCode error;
  string::clean_and_trim(text, token_entry_escape_set, &error);
  if (error.code != 0) {
    auto const location = get_location(range);
    compiler_warning(error.message + " in '" + trim_blank_bytes(raw) + "'", location.first,
                     location.second, kRefusedEscapeCode);
  }
  // Always true: an escape problem warns but keeps the entry.
  return true;
}

bool cleanup_location_lexicon_entry(SourceRange const& range, std::string& text) {
  std::string const raw = source_text(range);
  string::unicode::ErrorCode error;
  string::clean_and_trim(text, lexicon_entry_escape_set, &error);
  if (error.code != 0) {
    auto const location = get_location(range);
    compiler_warning(error.message + " in '" + trim_blank_bytes(raw) + "'", location.first,
                     location.second, kRefusedEscapeCode);
  }
  return true;
}

// For example, "00e9" reads as 0xE9. Digits that fail to parse give code point 0.
std::string hex_to_string(std::string const& digits) {
  std::istringstream stream(digits);
  std::uint32_t code_point = 0;
  stream >> std::hex >> code_point;
  if (stream.fail()) code_point = 0;
  return string::from_uint(code_point);
}

std::string check_character_class(std::string const& text, SourceRange const& where) {
  auto const [line, column] = get_location(where);
  static std::string const none = "[:none:]";
  static std::string const range_prefix = "range(";
  if (text.size() > 5) {
    // For example, [:range(a#):] fails named_class_ at '#'. It is then read as the bracket
    // expression ":range(a#):" and arrives here as "[:range(:range(a#):):]".
    if (text.compare(0, 15, "[:range(:range(") == 0) {
      compiler_error("Deprecated character class format, use square bracket, ex [A-Za-z#]", line,
                     column, "", 0);
      return none;
    }
    // Strips the two-character delimiters on each side, so "[:range(0-9):]" gives "range(0-9)".
    std::string const inner = text.substr(2, text.size() - 4);
    if (inner.compare(0, range_prefix.size(), range_prefix) == 0 && inner.back() == ')') {
      char const* first = inner.data() + range_prefix.size();
      char const* last = inner.data() + inner.size() - 1;
      string::unicode::ErrorCode error;
      std::string const content = string::unicode::detail::decode(first, last, regex_escape_set,
                                                                   &error);
      if (error.code == 0) return "[:#" + content + "#:]";
      compiler_error("Invalid character class format." + error.message, line, column, "", 0);
      return none;
    }
    if (possible_character_properties.count(inner) != 0) return text;
  }
  // Everything else, such as "[:word:]", is reported with the list of accepted properties and
  // yields "[:none:]".
  std::string message = "Invalid character property" + text + "\n";
  for (std::string const& name : possible_character_properties) message += name + ",";
  message += " or range ex: 'range(a-zA-Z0123)'";
  compiler_error(message, line, column, "", 0);
  return none;
}

}  // namespace action
}  // namespace parser
}  // namespace compiler
}  // namespace qor
