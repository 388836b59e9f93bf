/*
 * Cleans a lexicon entry and rewrites the spacing of its optional groups. check_lexicon_entry
 * cleans and trims in place and rewrites unless raw entries are kept. It then checks for line
 * feeds and tabs, or warns with the cleaner's error instead. The rewrite splits the entry into
 * words, keeping a bracketed group whole, and replaces the any-token marks. It then inspects each
 * group word with is_multicharacter_token and get_closure and joins the words again.
 */
#include "compiler/frontend/lexicon_entry.h"

#include <algorithm>

#include "compiler/frontend/diagnostics.h"
#include "compiler/frontend/entry_text.h"
#include "compiler/frontend/grammar_context.h"
#include "compiler/frontend/raw_lexicon_entry.h"
#include "foundation/text_cleanup.h"
#include "foundation/utf8.h"

namespace qor {
namespace compiler {
namespace parser {

namespace {

// Where a "[" at `pos` ends: just after its "]", or npos when it has none.
std::size_t class_end(std::string const& text, std::size_t pos) {
  // The search starts at the byte after '[': "[ab]x" at 0 finds 3 and answers 4.
  std::size_t const close = text.find(']', pos + 1);
  // A ']' right after a backslash, or "[]" at the very start of the text, counts as no end;
  // callers then step over the '[' alone.
  if (close == std::string::npos || close < 2 || text[close - 1] == '\\') {
    return std::string::npos;
  }
  return close + 1;
}

}  // namespace

void check_lexicon_carriage_return(SourceRange const& range, std::string& entry) {
  // The loop stops before the last byte, so a final line feed or tab is never filed.
  if (entry.size() < 2) return;
  auto const [line, column] = get_location(range);
  for (std::size_t i = 0; i + 1 < entry.size(); ++i) {
    if (entry[i] == '\n') {
      compiler_error("Lexicon entry has carriage returns, did you forgot the ','? ", line, column,
                     "", 0);
    } else if (entry[i] == '\t') {
      compiler_warning("Lexicon entry has some tabs in the entry, replace them with spaces.", line,
                       column, 0);
    }
  }
}

namespace action {

bool check_lexicon_entry(SourceRange const& range, std::string& entry) {
  if (range.empty()) return true;
  std::string const raw = entry;
  auto const [line, column] = get_location(range);
  string::unicode::ErrorCode error;
  string::clean_and_trim(entry, regex_escape_set, &error);
  // The rewrite runs even after a cleaning error; only the line feed and tab check needs success,
  // and it sees the rewritten text.
  if (!use_raw_lexicon_entries()) replace_special_entries(entry, line, column);
  if (error.code == 0) {
    check_lexicon_carriage_return(range, entry);
  } else {
    compiler_warning(error.message + " in '" + trim_blank_bytes(raw) + "'", line, column, 0);
  }
  return true;
}

void replace_special_entries(std::string& entry, std::int32_t line, std::int32_t column) {
  if (is_raw_lexicon_entry(entry)) return;
  std::vector<std::string> words = split_lexicon_entry(entry);
  // One flag per word for the space that joins it to the next; the split always yields at least
  // one word, so back() exists.
  std::vector<bool> space_after(words.size(), true);
  space_after.back() = false;
  replace_any_token_entries(words, line, column);
  if (words.size() > 1) {
    // A word that does not start with '(' resets the state; a group word that is passed over keeps
    // it.
    enum class State { none, inner_rewritten, last_rewritten } state = State::none;
    for (std::size_t i = 0; i < words.size(); ++i) {
      std::string& word = words[i];
      if (word.empty() || word[0] != '(') {
        state = State::none;
        continue;
      }
      std::size_t const close = word.rfind(')');
      if (close == std::string::npos) return;
      auto const closure = get_closure(word, close);
      // Only a group whose closure ends the word is rewritten: "(red)" (no closure) and "(a)?b"
      // are passed over.
      if (closure.first == closure.second || closure.second != word.size()) continue;
      WordAnalysis const analysis = is_multicharacter_token(word);
      if (!analysis.single_group) return;
      // "(red)?" (one alternative of three units) is not grouped; "(a|bc)?" is, and gets an extra
      // wrapping group.
      bool const grouped = analysis.groups <= 1 &&
                           (analysis.longest_alternative == 1 || analysis.alternatives);
      std::size_t const wrap_at =
          analysis.longest_alternative <= 1 ? closure.second : closure.first;
      // The last word takes the preceding space, so "big (red)?" gives "big( red)?", unless the
      // word before it was an inner group just rewritten.
      if (i + 1 == words.size()) {
        if (state == State::inner_rewritten) continue;
        space_after[i - 1] = false;
        if (grouped) {
          word.insert(wrap_at, ")");
          word.insert(0, "( ");
        } else {
          word.insert(1, " ");
        }
        state = State::last_rewritten;
      } else {
        // An inner group takes the following space: "big (red)? car" gives "big (red )?car", and
        // "(a|bc)? x" gives "((a|bc) )?x".
        space_after[i] = false;
        if (grouped) {
          word.insert(wrap_at, " )");
          word.insert(0, "(");
        } else {
          word.insert(close, " ");
        }
        state = State::inner_rewritten;
      }
    }
  }
  std::string joined;
  for (std::size_t i = 0; i < words.size(); ++i) {
    joined += words[i];
    if (space_after[i]) joined += ' ';
  }
  entry = std::move(joined);
}

void replace_any_token_entries(std::vector<std::string>& words, std::int32_t line,
                               std::int32_t column) {
  static std::string const any = "(.)+";
  for (std::string& word : words) {
    if (word == "<>") {
      word = any;
    } else if (word == "(.)*") {
      compiler_warning(" '(.)*' will be replaced with (.)+ ", line, column, 16);
      word = any;
    } else {
      // Each search resumes at the inserted text, which holds no '<': "a<>b<>" becomes
      // "a(.)+b(.)+".
      for (std::size_t at = word.find("<>"); at != std::string::npos; at = word.find("<>", at)) {
        word.replace(at, 2, any);
      }
    }
  }
}

std::vector<std::string> split_lexicon_entry(std::string const& entry) {
  std::vector<std::string> words;
  std::size_t const end = entry.size();
  std::size_t start = 0;
  std::size_t pos = 0;
  while (pos < end) {
    if (entry[pos] == ' ') {
      words.push_back(entry.substr(start, pos - start));
      start = ++pos;
    } else if (entry[pos] == '(' && (pos == 0 || entry[pos - 1] == ' ')) {
      if (pos > start) words.push_back(entry.substr(start, pos - start));
      start = pos;
      // `start` stays at the '(' while `pos` moves past the group and its closure, so the group's
      // spaces stay inside its word.
      process_group(entry, pos, end);
    } else {
      ++pos;
    }
  }
  // Always pushed, so a trailing space gives an empty last word.
  words.push_back(entry.substr(start));
  return words;
}

void process_group(std::string const& text, std::size_t& pos, std::size_t const& end) {
  int depth = 0;
  while (pos < end) {
    char const c = text[pos];
    if (c == '(') {
      ++depth;
      ++pos;
    } else if (c == ')') {
      if (--depth == 0) {
        process_capture(text, pos, end);
        return;
      }
      ++pos;
    } else if (c == '[') {
      // A class is stepped over whole, so brackets inside it are not counted; an unclosed '['
      // moves one byte.
      std::size_t const after = class_end(text, pos);
      pos = after == std::string::npos ? pos + 1 : after;
    } else {
      ++pos;
    }
  }
  pos = end;
}

void process_capture(std::string const& text, std::size_t& pos, std::size_t const& end) {
  ++pos;
  if (pos >= end) return;
  char const c = text[pos];
  if (c == '*' || c == '+' || c == '?') {
    ++pos;
  } else if (c == '{') {
    std::size_t const close = text.find('}', pos);
    pos = close == std::string::npos || close >= end ? end : close + 1;
  }
}

WordAnalysis is_multicharacter_token(std::string const& word) {
  WordAnalysis result{true, false, 0, 0};
  std::size_t const end = word.size();
  std::size_t depth = 0;
  std::size_t current = 0;
  std::size_t pos = 0;
  while (pos < end) {
    char const c = word[pos];
    if (c == '(') {
      ++depth;
      ++result.groups;
      ++pos;
    } else if (c == ')') {
      process_capture(word, pos, end);
      if (depth > 0 && --depth == 0) {
        // The top-level group and its closure end the word: "(a|bc)?" counts its last alternative
        // here, which gives longest 2.
        if (pos >= end) {
          result.longest_alternative = std::max(result.longest_alternative, current);
          return result;
        }
        // Scanning goes on: "(a)(b)?" returns with single_group false and two groups.
        result.single_group = false;
      }
    } else if (c == '|') {
      result.alternatives = true;
      result.longest_alternative = std::max(result.longest_alternative, current);
      current = 0;
      ++pos;
    } else if (c == '[') {
      std::size_t const after = class_end(word, pos);
      if (after == std::string::npos) {
        ++pos;
      } else {
        ++current;
        pos = after;
      }
    } else {
      ++current;
      ++pos;
    }
  }
  // No top-level group closed at the end of the word: the counts are zeroed, and both flags keep
  // what the scan saw.
  result.longest_alternative = 0;
  result.groups = 0;
  return result;
}

std::pair<std::size_t, std::size_t> get_closure(std::string& word, std::size_t pos) {
  if (pos >= word.size() || word[pos] != ')') return {pos, pos};
  std::size_t const c = pos + 1;
  if (c >= word.size()) return {c, c};
  char const mark = word[c];
  if (mark == '*' || mark == '?' || mark == '+') return {c, c + 1};
  if (mark == '{') {
    // "(ab){1,3}" with `pos` 3 gives (4, 9); a '{' without '}' gives an empty range.
    std::size_t const close = word.find('}', pos + 2);
    if (close != std::string::npos) return {c, close + 1};
  }
  return {c, c};
}

bool has_optional_closure(std::string& word, std::size_t pos) {
  if (pos >= word.size() || word[pos] != ')') return false;
  std::size_t const c = pos + 1;
  if (c >= word.size()) return false;
  return word[c] == '*' || word[c] == '?' ||
         (word[c] == '{' && c + 1 < word.size() && word[c + 1] == '0');
}

std::size_t add_outer_brackets(std::string const& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), ')'));
}

}  // namespace action
}  // namespace parser
}  // namespace compiler
}  // namespace qor
