// The grammars of a token item's text (between the quotes of a literal, a
// stem, a head or a component) and of a lexicon entry and its value. They
// read a run of plain characters, escapes, code-point escapes, named
// character classes, bracket expressions and bracketed groups with closures,
// and assemble the entry text in the form that code generation and the rule
// runtime read:
//
//   a\u0041b       "aAb"            (the end action then cleans escapes)
//   [0-9]x         "[:#0-9#:]x"     (check_character_class of "[:range(0-9):]")
//   ((ab)?c){1,2}  "((ab)?c){1,2}"  (closure numbers checked, kept as written)
//
// Nothing is skipped inside an entry. A stop character that no piece reads
// ends it, and the enclosing grammar decides what that character means.
// Both grammars register their messages and bind their fail handlers in the
// constructing thread's grammar context. Grammar units only (Qi).

#ifndef ZENTAK_COMPILER_FRONTEND_ENTRY_GRAMMAR_H_
#define ZENTAK_COMPILER_FRONTEND_ENTRY_GRAMMAR_H_

#include <string>

#include "compiler/frontend/grammar_support.h"
#include "compiler/frontend/source_position.h"

namespace qor {
namespace compiler {

// What the two entry grammars share; they differ in the characters that end
// a plain run, the start rule's name and message, and the end action.
class EntryGrammar : public qi::grammar<SourceIterator, std::string()> {
 public:
  using TextRule = qi::rule<SourceIterator, std::string()>;

  // Read on their own by the attribute grammars, inside quoted values.
  // "\" and any one character: both characters.
  TextRule escape;
  // "\u" and exactly four hexadecimal digits: the digits.
  TextRule code_point_escape;

 protected:
  // Runs on the entry body's source range and its assembled text, which it
  // may change; false refuses the entry.
  using EndAction = bool (*)(SourceRange const& range, std::string& text);

  EntryGrammar(char const* grammar_name, char const* stop_set, char const* start_name,
               char const* start_message, char const* body_name, EndAction end_action);

 private:
  TextRule named_class_;
  TextRule bracket_expression_;
  TextRule plain_;
  TextRule group_;
  // What follows a group's "(": body, ")" and the closure.
  TextRule group_contents_;
  TextRule closure_;
  TextRule body_;
  TextRule start_;
};

// Token item texts: a plain character is anything but } { ( ) + * ? [ ] " ' $.
// Start rule "rule_grammar" ("Could not parse rule entry"); the end action
// is cleanup_location_token_entry.
class RuleEntryGrammar : public EntryGrammar {
 public:
  RuleEntryGrammar();
};

// Lexicon entries and values: a plain character is anything but
// , : } { ( ) + * ? [ ] $. Start rule "lexicon_grammar" ("Could not parse
// lexicon entry."), body rule "lexicon_entry". The end action is
// check_lexicon_entry when `check_entries` (entry texts), otherwise
// cleanup_location_lexicon_entry (values).
class LexiconEntryGrammar : public EntryGrammar {
 public:
  explicit LexiconEntryGrammar(bool check_entries);
};

}  // namespace compiler
}  // namespace qor

#endif  // ZENTAK_COMPILER_FRONTEND_ENTRY_GRAMMAR_H_
