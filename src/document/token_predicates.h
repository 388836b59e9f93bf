// Questions about the readings and properties of a token, asked by sentence
// analysis, disambiguation, tagging and the renderings of the document
// model. All read only.

#ifndef ZENTAK_DOCUMENT_TOKEN_PREDICATES_H_
#define ZENTAK_DOCUMENT_TOKEN_PREDICATES_H_

#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "document/annotation.h"

namespace qor {

// True when the token's property set holds `name`, or the feature list of
// any of its readings does.
bool has_property(Token const& token, std::string const& name);
// The same test, under the name lookup conditions use.
bool has_token_property(Token const& token, std::string const& name);

// True when one of the token's readings has a part of speech of the root
// class `root_id` (a number of language::pos_table::get_root_pos_id): its
// number with the lower 16 bits cleared equals `root_id`. False for a token
// without readings.
bool has_pos(Token const* token, unsigned const& root_id);

// True when the part of speech of one of the token's readings begins with
// `prefix` ("Prop-Gen" holds for "Prop-Gen-Sg"). False for a token without
// readings.
bool has_pos(Token const* token, std::string const& prefix);

// As has_pos, but the readings of a compound's parts count too: a reading
// matches when it does itself or one of its direct components does.
bool has_pos_components(Token const* token, unsigned const& root_id);
bool has_pos_components(Token const* token, std::string const& prefix);

// The root part-of-speech classes that sentence analysis tests.
namespace pos_roots {
constexpr std::uint32_t kAdj = 0x10000;
constexpr std::uint32_t kAdv = 0x20000;
constexpr std::uint32_t kAux = 0x40000;
constexpr std::uint32_t kConj = 0x80000;
constexpr std::uint32_t kDet = 0x100000;
constexpr std::uint32_t kNn = 0x200000;
constexpr std::uint32_t kNum = 0x400000;
constexpr std::uint32_t kPart = 0x800000;
constexpr std::uint32_t kPrep = 0x1000000;
constexpr std::uint32_t kPron = 0x2000000;
constexpr std::uint32_t kProp = 0x4000000;
constexpr std::uint32_t kPunct = 0x8000000;
constexpr std::uint32_t kV = 0x10000000;
}  // namespace pos_roots

// Some reading's part of speech begins with "Punct".
bool is_punctuation(Token const* token);
// `annotation` is a token (not null) with a "Punct-Quote" or "Punct-Open"
// reading.
bool is_open_quote(Annotation const* annotation);
// The word-shape properties of the tokenizer; readings are not consulted.
bool all_caps(Token const* token);
bool init_cap(Token const* token);

// The tests of sentence repair. A "sentence mark" is a token whose first
// reading is "Punct-Sent".
bool is_quote(Token const* token);           // some reading is "Punct-Quote"
bool is_punct_sentence(Token const* token);  // first reading "Punct-Sent"
bool is_line_breaker(Token const* token);    // first reading "Punct"
bool is_punct_line(Token const* token);      // first reading "Punct-Line"
bool is_colum(Token const* token);           // the literal begins with ":"
bool is_abbrev(Token const* token);          // property "abbrev"
// The literal is an opening quote of closing_quote_map().
bool is_opening_quote(Token const* token);

// Opening quote literal -> its one or two closing quotes (the second empty
// when there is one): '"' '"', U+201E U+201C '"', "'" "'", U+00AB U+00BB,
// U+201C U+201D U+201C, U+201D U+201C U+201D, U+2019 U+2018, U+2018 U+2019.
std::map<std::string, std::pair<std::string, std::string>> const& closing_quote_map();

}  // namespace qor

#endif  // ZENTAK_DOCUMENT_TOKEN_PREDICATES_H_
