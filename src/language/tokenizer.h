// The tokenizer: one sentence's text cut into tokens by the document's word
// break iterator, each token given its first readings and properties from
// the rule status of its last segment through the language's token map.
// Spans that the sentence splitter protected stay one token, and the parts
// of a web address are merged.

#ifndef ZENTAK_LANGUAGE_TOKENIZER_H_
#define ZENTAK_LANGUAGE_TOKENIZER_H_

#include <cstdint>
#include <memory>
#include <string>

#include <unicode/uversion.h>

#include "document/offset_table.h"

U_NAMESPACE_BEGIN
class RuleBasedBreakIterator;
class UnicodeString;
U_NAMESPACE_END

namespace qor {

class Blackboard;
class Sentence;
class Token;

// Bits of Token::flags set by the tokenizer and by measurements, and two
// that the dictionary lookup uses (language/dictionary_lookup.h).
namespace token_flags {
constexpr std::uint64_t kTag = 0x2;
constexpr std::uint64_t kPunctuation = 0x4;
constexpr std::uint64_t kSentencePunctuation = 0x8;
constexpr std::uint64_t kAbbreviation = 0x20;
constexpr std::uint64_t kApostrophe = 0x40;
constexpr std::uint64_t kUnicodeDefault = 0x80;
constexpr std::uint64_t kMarkup = 0x100;
constexpr std::uint64_t kMeasurePending = 0x200;
constexpr std::uint64_t kMultiplier = 0x400;
constexpr std::uint64_t kNoLookup = 0x800;
constexpr std::uint64_t kHeaderPrefix = 0x1000;
constexpr std::uint64_t kEndsSentence = 0x2000;
}  // namespace token_flags

// Bits of Sentence::flags.
namespace sentence_flags {
constexpr std::uint64_t kApostrophe = 0x1;
constexpr std::uint64_t kMeasurementSplit = 0x2;
}  // namespace sentence_flags

// Tokenizes the UTF-8 text [begin, end) into the last sentence of the
// document, whose begin offset is the text's offset in the document. Returns
// 1 when the sentence received tokens (it then also has its "Sentence"
// concept, end marker and end of stream, and its offsets are those of its
// first and last token), 0 otherwise. Malformed text raises the UTF-8
// library's error; a document without a tokenizer throws qor::Exception.
int tokenize(Blackboard& blackboard, char const* begin, char const* end);
// The same over the sentence's UTF-16 text and its offset table.
int tokenize(Blackboard& blackboard, icu::UnicodeString const& text,
             std::shared_ptr<OffsetTable16> const& table);

// The token text of `length` units at `start`: composed when decomposed,
// with U+2018 and U+2019 as "'" and U+2013 as "-".
icu::UnicodeString get_substring_data(icu::UnicodeString const& text, std::int32_t start,
                                      std::int32_t length);
// Whether every unit of [start, end) is an ICU space (units past the text
// are not); true for an empty range.
bool is_space_section(std::int32_t start, std::int32_t end, icu::UnicodeString const& text);

// The flags one token-map entry of `status` implies for the token (and the
// sentence).
void set_property_lookup_flag(Sentence* sentence, Token* token, std::int32_t status);
// "all-cap" or "init-cap" by the case of the literal, "alphanum" for ASCII
// letters mixed with digits, each with "nf".
void add_properties(Token* token);
// Erases property `name`; whether it was there.
bool remove_token_property(Token* token, std::string const& name);
// Whether a token-map entry of the iterator's current rule status starts
// with "+Punct".
bool is_punctuation(Blackboard const& blackboard, icu::RuleBasedBreakIterator const* iterator);

}  // namespace qor

#endif  // ZENTAK_LANGUAGE_TOKENIZER_H_
