/*
 * Checks lexicon statements and issues compiler diagnostics. `check_valid_attribute` rejects any
 * attribute name other than "input". `warn_lexicon_complexity` sends each entry containing
 * wildcards to `is_complex_regex_pattern`. That function first runs a textual shape test, then
 * splits the pattern with the toolkit's line parser into (item, kind) pairs. It then scans only
 * the "format" items with a stack of open groups, counting alternatives per group and closures
 * nested under the outermost group. Splitter faults become warnings, so these checks never stop a
 * build through an exception.
 */
#include "compiler/builder/lexicon_checks.h"

#include <exception>
#include <set>
#include <vector>

#include "afst/text_input.h"
#include "compiler/frontend/diagnostics.h"
#include "compiler/passes/wildcards.h"
#include "foundation/utf8.h"

namespace qor {
namespace compiler {
namespace {

constexpr std::int64_t kSlowPatternCode = 2;
constexpr std::int64_t kSplitErrorCode = 64;

char const kValidAttribute[] = "input";
char const kSlowExpression[] =
    "This expression be very slow as it will check tokens until the end of sentence. ";
char const kMultipleClosures[] =
    "Multiple level of complex closures, this will slow down the processing on longer tokens.";

// The toolkit's operator characters and ":", which splits a pattern's sides.
std::set<char> const& operator_characters() {
  // A function-local static, built once on first use (initialisation is thread-safe since C++11):
  // the toolkit's escapable set with ':' added.
  static std::set<char> const characters = [] {
    std::set<char> all = afst::transducer_escapable();
    all.insert(':');
    return all;
  }();
  return characters;
}

// Whether the first occurrence of `shape` in `text` is followed by a closure
// that repeats it.
bool repeated(std::string const& text, char const* shape) {
  // Only the first occurrence is tested: "((.)* )*" is true, while "((.)* )" at the very end is
  // false because nothing follows it.
  std::string::size_type const found = text.find(shape);
  if (found == std::string::npos) return false;
  std::string::size_type const after = found + std::char_traits<char>::length(shape);
  return after < text.size() && (text[after] == '*' || text[after] == '+');
}

afst::SymbolPairs split_pattern(std::string const& text, std::int32_t line, std::int32_t column) {
  string::unicode::ErrorCode error;
  afst::SymbolPairs items;
  try {
    items = afst::parseline(text, operator_characters(), error);
  } catch (std::exception const& failure) {
    // A pattern that ends inside an escape or a character: a warning like
    // any other fault of the splitter, so that a build is never stopped by
    // advice about speed.
    error.message = failure.what();
    // A nonzero code is what makes the check below issue the warning; items keeps whatever it held
    // before the throw.
    error.code = 1;
  }
  if (error.code != 0) {
    compiler_warning(error.message + " in '" + text + "'", line, column, kSplitErrorCode);
  }
  return items;
}

}  // namespace

bool check_valid_attribute(ast::node::Lexicon const& lexicon) {
  for (auto const& [name, value] : lexicon.attributes) {
    // Stops at the first other name, so a lexicon with several bad names gets one error.
    if (name == kValidAttribute) continue;
    compiler_error("Invalid lexicon attribute name, [" + name + "], valid values are [" +
                       kValidAttribute + " ]",
                   lexicon.line, lexicon.column, "", 0);
    return false;
  }
  return true;
}

void warn_lexicon_complexity(ast::node::Lexicon const& lexicon) {
  for (ast::node::LexiconEntry const& entry : lexicon.entries) {
    if (has_wildcards(entry.text.data(), entry.text.size())) {
      is_complex_regex_pattern(entry.text, entry.line(), entry.column);
    }
  }
}

void known_complex_regex_pattern(std::string const& text, std::int32_t line,
                                 std::int32_t column) {
  // Both shapes are tested, but at most one warning is issued per text.
  if (repeated(text, "((.)* )") || repeated(text, "( (.)*)")) {
    compiler_warning(kSlowExpression, line, column, kSlowPatternCode);
  }
}

void is_complex_regex_pattern(std::string const& text, std::int32_t line, std::int32_t column) {
  known_complex_regex_pattern(text, line, column);
  afst::SymbolPairs const items = split_pattern(text, line, column);
  std::vector<ClosureItem> open;
  std::int32_t depth = 0;
  for (std::size_t i = 0; i < items.size(); ++i) {
    auto const& [item, kind] = items[i];
    // Only operator items matter; symbols and empty items are skipped.
    if (kind != "format" || item.empty()) continue;
    if (item == "(") {
      // The item index is kept so a long group can be printed from its "(" to its ")".
      open.push_back({0, static_cast<std::int32_t>(i)});
    } else if (item[0] == '|') {
      if (open.empty()) {
        // The walk goes on after this error, so later groups are still checked.
        compiler_error("Missing round brackets.", line, column, "", 0);
      } else {
        ++open.back().alternatives;
      }
    } else if (item[0] == ')' && !open.empty()) {
      // The && means depth only rises for a closing ")*" or ")+". It resets only when the
      // outermost group closes, so "((a)*)*" and "((a)*(b)*)" both warn at their second closure.
      if (item.size() > 1 && (item[1] == '*' || item[1] == '+') && ++depth >= 2) {
        compiler_warning(kMultipleClosures, line, column, kSlowPatternCode);
      }
      // More than five "|" means at least six bars, i.e. seven or more alternatives in one group.
      if (open.back().alternatives > 5) {
        std::string group;
        for (std::size_t k = open.back().index; k <= i; ++k) group += items[k].first;
        compiler_warning("Use a range operator if possible. " + group, line, column,
                         kSlowPatternCode);
      }
      open.pop_back();
      // A ")" with no open group is ignored, so it cannot underflow the stack.
      if (open.empty()) depth = 0;
    }
  }
}

}  // namespace compiler
}  // namespace qor
