// The rule language's pattern notation: a regular expression in which a
// bracket expression is a list of single characters and character ranges,
// not a character class. convert_range() rewrites such a pattern into a
// Boost.Regex (Perl) pattern, each bracket expression becoming a
// non-capturing group of alternatives:
//
//   a[bc]d   ->  a(?:b|c)d
//   [a-d]    ->  (?:a|b|c|d)
//   [.x]     ->  (?:\.|x)
//
// Rules inside brackets:
// - "]" ends the expression; so does the end of the text.
// - A backslash and the character after it are one item, kept as written.
// - "(", ")", "." and "[" are single items, escaped; they never start a range.
// - A character followed by "-" and a further character other than "]"
//   starts a range to that character; the range gives one alternative per
//   code point, regular-expression metacharacters escaped. A "-" elsewhere is
//   a literal hyphen.
// - Any other character is one item, copied as it stands.
// There is no negation: "^" is an ordinary item. Characters are UTF-8 code
// points, never split into bytes; malformed UTF-8 inside brackets raises the
// UTF-8 library's error.
//
// Outside brackets the text is copied unchanged, escapes included, except
// that an unescaped "]" is an error.

#ifndef ZENTAK_FOUNDATION_ZEK_RANGE_H_
#define ZENTAK_FOUNDATION_ZEK_RANGE_H_

#include <cstddef>
#include <regex>
#include <string>

namespace qor {
namespace zek {

// The most code points the ranges of one pattern may expand to in all (a
// whole plane of Unicode fits). Each becomes an alternative of the compiled
// expression: the range U+0001-U+10FFFF alone would make a 5.5 MB pattern.
constexpr size_t kMaxRangeMembers = 65536;

// The rewritten pattern. Throws std::runtime_error "invalid expression ] need
// to be escaped." for a "]" outside brackets, "begin range is bigger then
// the end range." for a range whose first character comes after its last,
// and "range U+0001-U+10FFFF expands the pattern past 65536 characters." for
// the range that takes the pattern's ranges past kMaxRangeMembers code points
// (surrogates, which are left out, count too). The result is not validated:
// it fails only when compiled.
std::string convert_range(std::string const& text);

// convert_range(text) compiled by the standard library (ECMAScript grammar),
// case-sensitively and case-insensitively.
std::regex zek_regex(std::string const& text);
std::regex zek_regex_case_insenitive(std::string const& text);

}  // namespace zek
}  // namespace qor

#endif  // ZENTAK_FOUNDATION_ZEK_RANGE_H_
