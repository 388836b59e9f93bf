// Two small text notations that feed the network builder without a parser of
// their own. All text is UTF-8, read one code point at a time; malformed
// UTF-8 raises the UTF-8 library's errors (foundation/utf8.h).
//
// The formatted string: a one-sided pattern whose characters become arcs
// with the output "eps" (the domain builder's tokens and lexicon entries):
//   x        an arc reading x
//   .        an arc reading "??" (any character)
//   [abc]    one arc reading the symbol abc
//   \x       an arc reading x, whatever x is
//   ( | )    a group with alternatives; ")" may be followed by "*", "+",
//            "?" or "{n}" / "{n,m}", the closure of the group
// "*", "+", "?", "{", "}", "]" and "," are ordinary characters elsewhere.
//
// The arc line: one two-sided entry, lower (input) text ":" upper (output)
// text, split into symbol pairs.
//   plain form   ab:xyz gives (a,x) (b,y) (eps,z); a side that runs out pairs
//                "eps" with the other; without ":" every upper symbol is "in"
//                (the output repeats the input). "[...]" on the upper side is
//                one symbol (haus:haus[+Nn] ends with (eps,+Nn)); on the lower
//                side only an end marker "[#end...]" is, and any other "["
//                is an ordinary character.
//   regex form   the prefix "regex:", then a pattern whose lower side may
//                hold "." (lower "??"), groups with "|" and a closure after
//                ")". Structural tokens come as pairs whose upper is
//                "format": ("(", "format"), ("|", "format"), (")+",
//                "format"). (a|b)+c gives ("(",format) (a,in) ("|",format)
//                (b,in) (")+",format) (c,in).
// In both forms a backslash before one of the escapable characters takes the
// character literally, \u, \x and \U escapes give code points, and any other
// escape is recorded in the caller's ErrorCode and stands for the character.
// A ":" inside "[...]" or written "\:" does not split a line.
//
// The functions push arcs and open, separate and close groups; the caller
// opens and closes the rule around them (Builder::open_rule, close_rule).
// They keep no state.

#ifndef ZENTAK_AFST_TEXT_INPUT_H_
#define ZENTAK_AFST_TEXT_INPUT_H_

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/utf8.h"

namespace qor {
namespace afst {

class Builder;

using SymbolPairs = std::vector<std::pair<std::string, std::string>>;

// The characters . * \ + ? ( ) [ ] { } , | $ that a backslash makes literal.
const std::set<char>& transducer_escapable();

// ---- Formatted strings ---------------------------------------------------

// Pushes the formatted string into the builder. A "[" without a later "]"
// throws std::runtime_error "missing braket ]"; a "{" after ")" without a
// later "}" throws "missing } braket]". What was pushed before the error
// stays pushed.
void add_formatted_string(Builder* builder, char const* text);
void add_formatted_string(Builder* builder, const std::string& text);
void add_formatted_string(std::shared_ptr<Builder>& builder, char const* text);
void add_formatted_string(std::shared_ptr<Builder>& builder, const std::string& text);

// The input symbols add_formatted_string pushes for `text`, when the text
// has no group: true, with the symbols appended to `symbols` in order. False
// for a text holding "(", ")" or "|" (the symbols appended then are only
// those before it). Errors as add_formatted_string's.
bool formatted_string_symbols(const std::string& text, std::vector<std::string>* symbols);

// ---- Arc lines -------------------------------------------------------------

// Appends to `out` the lower and upper texts of `line`, split at its first
// ":" that is neither escaped nor inside "[...]", or the whole line when it
// has none. Invalid escapes met on the way are written to standard error
// when the line is not split. The third parameter is not used.
void split_up_down(std::vector<std::string>& out, const std::string& line, char const*,
                   const std::set<char>& escapable);

// The symbol pairs of a line in the plain form; invalid escapes go to
// `error`.
SymbolPairs parseline_raw(const std::string& line, const std::set<char>& escapable,
                          qor::string::unicode::ErrorCode& error);

// The symbol pairs of a pattern in the regex form (the text after
// "regex:"). A ")" without a "(" before it writes "Error missing open
// bracket in FST push [<line>]" to standard error and gives no pairs.
// Invalid escapes go to `error` and, at the end, to standard error.
SymbolPairs parseline(const std::string& line, const std::set<char>& escapable,
                      qor::string::unicode::ErrorCode& error);
SymbolPairs parseline(std::string_view line, const std::set<char>& escapable,
                      qor::string::unicode::ErrorCode& error);

// Reads the closure after a ")" at `group_end`, `position` being just after
// it: "*", "+" or "?" give ")*", ")+", ")?"; "{" gives the text up to and
// including the next "}" (or to the end), as ")" "{2,3}". These return true
// and leave `position` after what they read. Anything else, or the end,
// gives ")" and false, `position` having read one code point.
bool get_closure_string(std::string::iterator& group_end, std::string::iterator& position,
                        const std::string::iterator& end, std::string& closure);

// For the lower text of a closing token (")", ")*", ")" "{2}", ...): true
// and the modifier for Builder::close_group ("", "*", "2", "2,3"), or false
// for a count that lacks its "}", which closes nothing.
bool closing_modifier(const std::string& token, std::string* modifier);

// Pushes the pairs into the builder: an arc for each pair whose upper is not
// "format", and for structural tokens open_group(), close_group(modifier)
// and separator("union"). Returns 0, or -2 after writing "unknown format
// string." to standard error for a structural token it does not know (the
// pairs after it are not pushed).
int push_arc_pairs(Builder& builder, const SymbolPairs& pairs);

// Pushes one arc line (regex form when it begins with "regex:") with the
// toolkit's escapable set, ignoring invalid escapes. Returns 1 for an empty
// line, otherwise what push_arc_pairs returns.
int push_arcs_line(Builder& builder, const std::string& line);

}  // namespace afst
}  // namespace qor

#endif  // ZENTAK_AFST_TEXT_INPUT_H_
