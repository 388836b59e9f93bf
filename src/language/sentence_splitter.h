// The pieces of the character-level sentence splitter (the splitters
// themselves are Analyzer members): the header-prefix pattern, the
// conditions that decide whether a sentence begins after a mark, the end of
// a header line and the closing of one sentence.
//
// Positions point into one text [begin, end). A condition answers with a
// position; any position other than the text end means "a new sentence
// begins".

#ifndef ZENTAK_LANGUAGE_SENTENCE_SPLITTER_H_
#define ZENTAK_LANGUAGE_SENTENCE_SPLITTER_H_

#include <string>
#include <utility>

namespace qor {

class Blackboard;

// Numbered ("1.2)", "a)"), Roman ("IV.") and markup ("##") header prefixes.
// Each group opens with "(:?", a capturing group with an optional colon.
std::string get_header_prefix();

// After the mark at `mark` (a period or a run of "!" / "?" ending before
// `after`), with `next` the first non-whitespace position after it and
// `newline` whether a line feed lies between: `next` when a sentence
// begins there, else `end`.
char const* sentence_begin_condition(char const* mark, char const* after, char const* next,
                                     char const* end, bool newline);
// The same for a period inside or at the end of the word
// [word_begin, word_end), `after` being the position after that period:
// the position where the sentence ends (the word end, or `after` for a word
// going on after its period as in "end.The"), else `end`.
char const* in_abbrev_sentence_begin_condition(char const* after, char const* word_begin,
                                               char const* word_end, char const* next,
                                               char const* end, bool newline);
// Where the header line starting at `position` ends: before a line break,
// after a period that follows at least six code points and precedes a space
// or line break, or at the text end; (false, end) when none of them comes
// within 101 code points.
std::pair<bool, char const*> find_end_of_header(char const* position, char const* end);

// Closes the sentence [start, stop) of the text [begin, end): trailing
// whitespace is trimmed, the sentence is appended, tokenized and indexed
// (or dropped again when it gets no tokens). Both positions move to the
// first non-whitespace code point at or after the old `stop`.
void create_sentence_obj(Blackboard& blackboard, char const*& start, char const*& stop,
                         char const* begin, char const* end);

}  // namespace qor

#endif  // ZENTAK_LANGUAGE_SENTENCE_SPLITTER_H_
