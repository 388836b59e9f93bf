// Checks of a lexicon statement before its entries are collected: its
// attribute names, and the entries written as patterns whose shape makes the
// lexicon lookup slow. Diagnostics go to the blackboard bound to the calling
// thread, at the lexicon's or the entry's line and column.

#ifndef ZENTAK_COMPILER_BUILDER_LEXICON_CHECKS_H_
#define ZENTAK_COMPILER_BUILDER_LEXICON_CHECKS_H_

#include <cstdint>
#include <string>

#include "compiler/frontend/ast.h"

namespace qor {
namespace compiler {

// True when every attribute name of `lexicon` is "input". Otherwise files,
// for the first other name, the error "Invalid lexicon attribute name,
// [<name>], valid values are [input ]" and returns false.
bool check_valid_attribute(ast::node::Lexicon const& lexicon);

// Runs is_complex_regex_pattern on every entry that has wildcards.
void warn_lexicon_complexity(ast::node::Lexicon const& lexicon);

// Warns (code 2) "This expression be very slow as it will check tokens until
// the end of sentence. " when the first "((.)* )" of `text`, or else the
// first "( (.)*)", is followed by "*" or "+".
void known_complex_regex_pattern(std::string const& text, std::int32_t line,
                                 std::int32_t column);

// known_complex_regex_pattern, then a walk over the pattern's groups:
//   "|" outside any group       error "Missing round brackets."
//   a group closed with * or +  inside another one closed so: warning (code 2)
//                               "Multiple level of complex closures, ..."
//   a group of 6 or more "|"    warning (code 2) "Use a range operator if
//                               possible. " + the group as split
// A text the pattern splitter reports as faulty gets the warning (code 64)
// "<splitter message> in '<text>'", and the walk goes on with what it split.
void is_complex_regex_pattern(std::string const& text, std::int32_t line, std::int32_t column);

// One open group of that walk: the "|" seen in it and the index of the item
// that opened it.
struct ClosureItem {
  std::int32_t alternatives = 0;
  std::int32_t index = 0;
};

}  // namespace compiler
}  // namespace qor

#endif  // ZENTAK_COMPILER_BUILDER_LEXICON_CHECKS_H_
