/*
 * Joins or cuts the tokens around each apostrophe of a sentence. fix_apostrophes hands each
 * apostrophe token to fix_apostrophe, which glues on the neighbours that touch it with no gap and
 * tests the joined text against the language's expression. It then leaves the tokens as they are,
 * merges them with make_single_token, or cuts them with make_split_token. A literal may differ in
 * bytes from the document text, so split_offset turns the cut's byte position in the literal into
 * a document offset, using get_utf8_mapping_tbl when the lengths differ.
 */
#include "language/apostrophes.h"

#include <algorithm>
#include <cstdint>

#include "document/annotation.h"
#include "document/blackboard.h"
#include "document/navigation.h"
#include "foundation/exception.h"
#include "foundation/logging.h"
#include "foundation/regex.h"
#include "foundation/utf8.h"
#include "language/tokenizer.h"

namespace qor {
namespace {

// Code points U+0300 to U+036F, the Combining Diacritical Marks block; a letter with such marks
// after it counts as one character on both walks.
bool is_combining_mark(std::uint32_t c) { return c >= 0x300 && c <= 0x36F; }

// Moves past one character and the combining marks that follow it.
void next_character(char const*& position, char const* end) {
  string::unicode::next(position, end);
  while (position != end) {
    char const* after = position;
    // The peek works on a copy, so a character that is no mark is left for the next call.
    if (!is_combining_mark(string::unicode::next(after, end))) return;
    position = after;
  }
}

void destroy(zentak::common::RawPtrList<Annotation>& members, Token* token) {
  members.unlink(token);
  delete token;
}

// The document offset, relative to the range begin, where the first piece
// of a cut at byte `position` of `joined` ends.
std::uint32_t split_offset(Blackboard const& blackboard, std::string const& joined,
                           std::size_t position, Token const* previous, Token const* apostrophe,
                           Token const* next) {
  std::uint32_t const begin = (previous != nullptr ? previous : apostrophe)->begin_offset;
  std::uint32_t const end = (next != nullptr ? next : apostrophe)->end_offset;
  std::uint32_t const range = end - begin;
  // Literals as long as their range are the document's bytes themselves.
  if (joined.size() == range) return static_cast<std::uint32_t>(position);
  // With U+2019 in the text, "l’homme" spans 9 bytes but joined "l'homme" has 7, so a cut after
  // "l'" at position 2 maps to offset 4, the end of the three-byte quotation mark.
  std::vector<std::int32_t> const map =
      get_utf8_mapping_tbl(blackboard, joined, previous, apostrophe, next);
  // A position without an entry lies past the range: the cut goes to its end.
  if (position >= map.size() || map[position] == 0) return range;
  return static_cast<std::uint32_t>(map[position]);
}

void fix_apostrophe(Blackboard& blackboard, zentak::common::RawPtrList<Annotation>& members,
                    Token* apostrophe) {
  Token* previous = find_previous_token(RawPtrIterator(apostrophe), 1);
  // Only a neighbour that touches the apostrophe with no gap is glued on; one across a space or
  // other text is dropped here.
  if (previous != nullptr && previous->end_offset != apostrophe->begin_offset) previous = nullptr;
  Token* next = find_next_token(RawPtrIterator(apostrophe), 1);
  if (next != nullptr && next->begin_offset != apostrophe->end_offset) next = nullptr;

  std::string joined;
  if (previous != nullptr) joined = previous->literal;
  joined += apostrophe->literal;
  if (next != nullptr) joined += next->literal;
  wlog::log_runtime(wlog::kTrace, [&](std::ostream& out) { out << "[APOSTROPH][IN]:" << joined; });

  SMatch match;
  if (!blackboard.apostrophes.regex_match(joined, match)) {
    apostrophe->properties.erase("apostrophe");
    return;
  }
  // Group 0 is the whole match, so groups are tried from 1, and only the first one that matched
  // and does not start at the text's end decides.
  for (std::size_t group = 1; group < match.size(); ++group) {
    SubMatch const& sub = match[group];
    if (!sub.matched || sub.first == joined.cend()) continue;
    auto const position = static_cast<std::size_t>(sub.second - joined.cbegin());
    wlog::log_runtime(wlog::kTrace, [&](std::ostream& out) {
      out << "[APOSTROPH][GROUP]:[" << sub.str << ":" << position << "]";
    });
    // A group ending at the very start or end cuts off nothing, so the text becomes one token, as
    // ([a-z]+'s) does for "it's".
    if (position == 0 || position == joined.size()) break;
    std::uint32_t const offset =
        split_offset(blackboard, joined, position, previous, apostrophe, next);
    make_split_token(members, joined, position, offset, previous, apostrophe, next);
    return;
  }
  make_single_token(members, joined, previous, apostrophe, next);
}

}  // namespace

void fix_apostrophes(Blackboard& blackboard, Sentence& sentence) {
  if (blackboard.apostrophes.empty() || !(sentence.flags & sentence_flags::kApostrophe)) return;
  auto& members = sentence.annotations;
  // A step removes tokens around the current one only, so its successor is
  // read after the step.
  for (Annotation* node = members.head; node != nullptr; node = node->next) {
    if (node->type != Annotation::kToken) continue;
    auto* token = static_cast<Token*>(node);
    if (token->flags & token_flags::kApostrophe) fix_apostrophe(blackboard, members, token);
  }
}

std::vector<std::int32_t> get_utf8_mapping_tbl(Blackboard const& blackboard,
                                               std::string const& joined, Token const* previous,
                                               Token const* apostrophe, Token const* next) {
  std::uint32_t const begin = (previous != nullptr ? previous : apostrophe)->begin_offset;
  std::uint32_t const end = (next != nullptr ? next : apostrophe)->end_offset;
  if (blackboard.text == nullptr || end < begin || end > blackboard.text_length) {
    throw Exception("[APOSTROPH] the tokens of \"" + joined + "\" lie outside the document text");
  }
  // Every recorded value is an offset past at least one character, so it is never 0, and 0 can
  // mark a byte that ends no character of the literal.
  std::vector<std::int32_t> map(end - begin, 0);
  char const* const range_begin = blackboard.text + begin;
  char const* const range_end = blackboard.text + end;
  char const* document = range_begin;
  char const* literal = joined.data();
  char const* const literal_end = literal + joined.size();
  // Both sides advance one character per round, so each literal character stands for one text
  // character: a precomposed "é" (2 bytes) against "e" plus U+0301 (3 bytes) maps index 2 to
  // offset 3.
  while (document != range_end) {
    // A joined word's hyphen and line break have no character in its literal.
    auto const at = static_cast<std::uint32_t>(document - blackboard.text);
    if (JoinedStretch const* const stretch = blackboard.joined_stretch_at(at)) {
      document = blackboard.text + std::min(stretch->end, end);
      if (document == range_end) break;
    }
    // A literal that ends first maps its end to the range's next character.
    bool const literal_done = literal == literal_end;
    if (!literal_done) next_character(literal, literal_end);
    next_character(document, range_end);
    auto const index = static_cast<std::size_t>(literal - joined.data());
    if (index < map.size()) map[index] = static_cast<std::int32_t>(document - range_begin);
    if (literal_done) break;
  }
  return map;
}

void make_single_token(zentak::common::RawPtrList<Annotation>& members, std::string const& joined,
                       Token* previous, Token* apostrophe, Token* next) {
  // The readings are cleared, leaving the later lookup to give the joined literal its readings.
  apostrophe->literal = joined;
  apostrophe->morph_data.clear();
  apostrophe->flags |= token_flags::kApostrophe;
  if (previous != nullptr) {
    apostrophe->properties.insert(previous->properties.begin(), previous->properties.end());
    apostrophe->begin_offset = previous->begin_offset;
    destroy(members, previous);
  }
  if (next != nullptr) {
    apostrophe->end_offset = next->end_offset;
    destroy(members, next);
  }
}

void make_split_token(zentak::common::RawPtrList<Annotation>& members, std::string const& joined,
                      std::size_t position, std::uint32_t offset, Token* previous,
                      Token* apostrophe, Token* next) {
  // With a previous token, the cut falls between previous and the apostrophe token, which takes
  // the rest, next included; without one, it falls between the apostrophe and next.
  Token* first = previous != nullptr ? previous : apostrophe;
  Token* second = previous != nullptr ? apostrophe : next;
  if (second == nullptr) return;
  std::uint32_t const end = (next != nullptr ? next : apostrophe)->end_offset;

  first->properties.clear();
  first->morph_data.clear();
  first->literal = joined.substr(0, position);
  add_properties(first);
  first->end_offset = first->begin_offset + offset;
  first->flags |= token_flags::kApostrophe;

  second->properties.clear();
  second->morph_data.clear();
  second->literal = joined.substr(position);
  second->flags |= token_flags::kApostrophe;
  // The second piece starts where the first ends, so together they still cover the range with no
  // gap or overlap.
  second->begin_offset = first->end_offset;
  second->end_offset = end;
  add_properties(second);

  // Only in this case is a third token left over; its text is now part of the apostrophe piece.
  if (previous != nullptr && next != nullptr) destroy(members, next);
}

}  // namespace qor
