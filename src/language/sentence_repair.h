// Sentence repair at token level, after the dictionary lookup: splits
// sentences where the readings show a boundary that the character-level
// splitter did not cut (a closed quotation after a sentence mark, adjacent
// quotations, a sentence mark before a quote or a "#" header mark, a period
// split from an abbreviation (token flag 0x2000), an abbreviation at a line
// end before a capitalised word that is no name, an over-long sentence),
// turns sentence marks that stay inside a sentence into plain punctuation
// ("Punct"), and joins two sentences when a given name ("giv") ends one and
// a family name ("fam") opens the next. blackboard.sentences is kept in
// step with the collection.
//
// The token limit is the environment variable ZENTAK_MAX_NROF_TOKENS, read
// once when the library loads (default 150): the token after the limit
// opens a new sentence.

#ifndef ZENTAK_LANGUAGE_SENTENCE_REPAIR_H_
#define ZENTAK_LANGUAGE_SENTENCE_REPAIR_H_

namespace qor {

class Blackboard;
class Sentence;
class Token;

// Repairs every sentence of the document in place. A sentence that changed
// is walked again from its start; a sentence made by a split is never
// joined back to the one before it.
void fix_sentences(Blackboard* blackboard);

// The first token after `token` in its sentence whose literal is one of the
// closing quotes of token's literal (closing_quote_map); null when there is
// none or the literal opens no quotation.
Token* find_closing_quote(Token* token);

// Reading code points from `from`: true when a line feed comes before the
// first non-white-space code point and before `to`. Malformed UTF-8 raises
// the UTF-8 library's errors.
bool has_crlf_until_next_sentence_condition(char const* from, char const* to);

// Whether `sentence` is to be joined with the next: `token` (its last
// token, may be null) begins with an ASCII capital and has "giv", and the
// next sentence's first token is longer than three bytes, begins with an
// ASCII capital and has "fam".
bool merge_condition(Blackboard const& blackboard, Sentence* sentence, Token* token);

}  // namespace qor

#endif  // ZENTAK_LANGUAGE_SENTENCE_REPAIR_H_
