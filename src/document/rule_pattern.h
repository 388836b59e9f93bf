// Values written in rules, options and domain files that are either a literal
// or, between slashes, a pattern in the rule language's notation (bracket
// expressions are lists of characters and ranges, see foundation/zek_range.h).

#ifndef ZENTAK_DOCUMENT_RULE_PATTERN_H_
#define ZENTAK_DOCUMENT_RULE_PATTERN_H_

#include <string>

#include "foundation/regex.h"

namespace qor {

// Whether `text` is written between slashes: two bytes or more, "/" first
// and last. A lone "/" is not.
bool is_slashed(std::string const& text);

// `text` without its first and last byte; the caller has checked is_slashed.
std::string between_slashes(std::string const& text);

// The rule-language pattern `text` compiled case-sensitively. Each call
// compiles its own expression (no cache). Throws the range rewriting's
// std::runtime_error or the regular-expression error for an invalid pattern.
Regex compile_rule_pattern(std::string const& text);

}  // namespace qor

#endif  // ZENTAK_DOCUMENT_RULE_PATTERN_H_
