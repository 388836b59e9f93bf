// Measurement tokens: a token such as "5kg", "$20" or "$5bn" that the
// language's measure expression matches is split into a number token and
// unit tokens with fixed readings. The expression's group 1 is a unit before
// the number, group 2 the number, group 3 a unit or multiplier after it.
// New tokens are appended to the sentence, so the split token must be its
// last member.

#ifndef ZENTAK_LANGUAGE_MEASUREMENT_H_
#define ZENTAK_LANGUAGE_MEASUREMENT_H_

#include "foundation/regex.h"

namespace qor {

class Blackboard;
class Sentence;
class Token;

// `captures` is a full match of the token's literal. Two matched groups:
// unit and number, or number and unit; three: the three-part form; anything
// else leaves the token as it is: a group that matched no text has not taken
// part, and a match in which a group after the third took part (one of a
// second line of the measure file) or only the unit and the multiplier did
// is not split. Neither is a match whose groups that take part leave text
// of the token outside them ("$1.5bn" by "(\$)?([0-9]+)(?:\.[0-9]+)?(bn)?"):
// the pieces are laid end to end from the token's begin.
void apply_measurement(Sentence* sentence, Token* token, SMatch const& captures);
// `token` becomes the number, a new token the unit after it.
void apply_measurement_value_unit(Sentence* sentence, Token* token, SubMatch const& number,
                                  SubMatch const& unit);
// `token` becomes the unit, a new token the number after it.
void apply_measurement_unit_value(Sentence* sentence, Token* token, SubMatch const& unit,
                                  SubMatch const& number);
// `token` becomes the currency unit, new tokens the number and the
// multiplier.
void apply_3part_measurement(Sentence* sentence, Token* token, SMatch const& captures);

// After the dictionary lookup of a sentence in which a measurement was split
// (sentence flag 0x2), keeps either the "unit" or the "value" readings of
// each pending token (flag 0x200): a multiplier (0x400) loses its "unit"
// readings; another token looks at the next token that has no Adj reading
// and loses "unit" before a plural noun or a unit or currency, "value"
// before a singular noun (and gets property "measure") or anything else.
// Nothing happens when the document's main chain is empty.
void fix_measurements(Blackboard& blackboard, Sentence& sentence);

}  // namespace qor

#endif  // ZENTAK_LANGUAGE_MEASUREMENT_H_
