// The sentence splitters that the analyzer runs, and the pieces of the
// character-level one: the header-prefix pattern, the conditions that decide
// whether a sentence begins after a mark, the end of a header line and the
// closing of one sentence.
//
// Positions point into one text [begin, end). A condition answers with a
// position; any position other than the text end means "a new sentence
// begins".

#ifndef ZENTAK_LANGUAGE_SENTENCE_SPLITTER_H_
#define ZENTAK_LANGUAGE_SENTENCE_SPLITTER_H_

#include <cstddef>
#include <string>
#include <utility>

namespace qor {

class Blackboard;

// The character-level splitter over the document text [text, text + length),
// which it only reads: appends the sentences, tokenized and indexed, to the
// blackboard. `sentyziser` is the option of that name (its first
// comma-separated item is the line limit, 3 when empty or unreadable);
// `resolve_hyphen` joins words hyphenated across a line break into one
// token, which spans the hyphen and the line break (language/hyphen_joins.h).
// Failures leave as Exception("Could not process document: ...").
void split_sentences(Blackboard& blackboard, char const* text, std::size_t length,
                     std::string const& sentyziser, bool resolve_hyphen);

// The ICU sentence iterator of `locale_name` (the default locale when
// empty) over the text; a boundary after a line that ends in one of the
// `connectors` characters does not end a sentence (up to four in a row).
// Sentences shorter than three UTF-16 units are dropped. Reads up to the
// first NUL within `length` bytes; throws Exception when ICU cannot split
// for the locale.
void split_sentences_icu(Blackboard& blackboard, char const* text, std::size_t length,
                         std::string const& locale_name, std::string const& connectors);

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
