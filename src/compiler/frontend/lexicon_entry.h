// The parser action that cleans and rewrites a lexicon entry before it is
// stored: the any-token mark "<>" becomes "(.)+", and the space beside an
// optional group moves into the group, so that leaving the group out leaves
// one space between the remaining words.

#ifndef ZENTAK_COMPILER_FRONTEND_LEXICON_ENTRY_H_
#define ZENTAK_COMPILER_FRONTEND_LEXICON_ENTRY_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "compiler/frontend/source_position.h"

namespace qor {
namespace compiler {
namespace parser {

// Files an error per line feed and a warning per tab inside `entry` (its
// last byte excepted), at the start of `range`.
void check_lexicon_carriage_return(SourceRange const& range, std::string& entry);

namespace action {

// Cleans `entry` (the text assembled from `range`) in place and, unless the
// blackboard keeps raw entries, rewrites it. Always true.
bool check_lexicon_entry(SourceRange const& range, std::string& entry);

// Rewrites `entry` in place; `line` and `column` place the warnings. A raw
// entry, a group word without ")" and a word of several top-level groups
// leave it unchanged.
void replace_special_entries(std::string& entry, std::int32_t line, std::int32_t column);

// "<>" becomes "(.)+" in each word; the word "(.)*" too, with a warning.
void replace_any_token_entries(std::vector<std::string>& words, std::int32_t line,
                               std::int32_t column);

// The words of `entry`: split at spaces, except inside a group that starts a
// word. An empty entry gives one empty word.
std::vector<std::string> split_lexicon_entry(std::string const& entry);

// From the "(" at `pos`, moves `pos` past its matching ")" and closure (to
// `end` when there is none).
void process_group(std::string const& text, std::size_t& pos, std::size_t const& end);

// From the ")" at `pos`, moves `pos` past it and the closure that follows.
void process_capture(std::string const& text, std::size_t& pos, std::size_t const& end);

struct WordAnalysis {
  // One group whose closing bracket and closure end the word.
  bool single_group;
  // A "|" occurs in the word.
  bool alternatives;
  // Most units between two "|" (a square-bracket class is one unit).
  std::size_t longest_alternative;
  // Number of "(".
  std::size_t groups;
};
WordAnalysis is_multicharacter_token(std::string const& word);

// Begin and end of the closure after the ")" at `pos`; (pos, pos) when
// `pos` is not at ")".
std::pair<std::size_t, std::size_t> get_closure(std::string& word, std::size_t pos);

// The ")" at `pos` is followed by "*", "?" or "{0".
bool has_optional_closure(std::string& word, std::size_t pos);

// The number of ")" in `text`.
std::size_t add_outer_brackets(std::string const& text);

}  // namespace action
}  // namespace parser
}  // namespace compiler
}  // namespace qor

#endif  // ZENTAK_COMPILER_FRONTEND_LEXICON_ENTRY_H_
