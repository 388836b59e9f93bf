// Dictionary lookup of a document's sentences: every token gets its readings
// from the language's lookup chains, from case variants of its literal, from
// the guess chain or from a default reading, and tokens that nothing knew
// carry the property "nf". Around the lookup a sentence is tested for being
// a header, its apostrophes are joined or cut (language/apostrophes.h), its
// abbreviations are settled (language/abbreviation_lookup.h) and its
// measurements are fixed once the following word is known.
//
// Token flags read and written here (language/tokenizer.h names them):
//   0x2     look the token up in the named chains of its properties
//   0x4     the readings come from the token map: no lookup
//   0x20    abbreviation from a protected span
//   0x40    apostrophe token
//   0x80    the default reading of an unknown word is "Unicode" (nothing
//           sets it)
//   0x100   markup token
//   0x800   no lookup
//   0x1000  header prefix from a protected span
//   0x2000  (with 0x800) ends its sentence; set on a period split from an
//           abbreviation and on an abbreviation that keeps its reading
//           before a sentence start
//
// Errors of the chains and of decoding a malformed literal (the UTF-8
// library's errors) propagate; the document is then partly analysed.

#ifndef ZENTAK_LANGUAGE_DICTIONARY_LOOKUP_H_
#define ZENTAK_LANGUAGE_DICTIONARY_LOOKUP_H_

#include <map>
#include <string>

#include "language/lookup_chain.h"

namespace qor {

class Blackboard;
class Sentence;
class Token;

// The state of one sentence's lookup.
struct AddMorphdataMemento {
  // The sentence has not had its first word yet.
  bool at_start = true;
  // The token being looked up is the first word of the sentence.
  bool first_word = false;
  // The sentence is a header (is_header).
  bool in_header = false;
};

// Looks up the tokens of every sentence of the document; nothing happens
// when the document's main chain is empty.
void add_dictionary_lookup_information(Blackboard& blackboard);

// One sentence: the header test (a header's "Sentence" concept gets the
// attribute "header" = "true"), apostrophes, every token in list order
// (tokens the lookup inserts included), then the measurements.
void add_morphdata(Blackboard& blackboard, Sentence& sentence);

// The readings of a token that now opens a sentence (sentence repair):
// a punctuation token hands over to the token after it unless that one is
// punctuation too; numbers and tokens with flag 0x800 are left alone. The
// readings of the literal and of its lower-cased first letter replace the
// old ones; when there are none the token only gets "nf".
void add_lowercase_morphdata(Blackboard& blackboard, Token* token);

// True when the token needs no dictionary lookup: an abbreviation settled
// by set_abbrev_properties, an apostrophe token the chain "apostrophe"
// knows, a token with flag 0x2 that the chain of one of its properties
// knows, or a token with flag 0x4.
bool check_property_lookup(Token* token, std::map<std::string, core::LookupChain> const& chains);

// Gives the markup token its reading ("Markup", the literal up to its first
// space followed by ">", or the whole literal).
void add_markup_info(Token* token);

// The memento steps of the token walk.
// A token that is not punctuation becomes the first word while the sentence
// has none.
void first_token_check_and_set_memento_flag(AddMorphdataMemento& memento, Token* token);
// The first word gets "init-token"; the sentence start is then behind.
void first_token_check_and_set_property(AddMorphdataMemento& memento, Token* token);
// After ":" the next word counts as a sentence's first word again.
void fix_sentence_with_invalid_start_token(AddMorphdataMemento& memento, Token* token);

}  // namespace qor

#endif  // ZENTAK_LANGUAGE_DICTIONARY_LOOKUP_H_
