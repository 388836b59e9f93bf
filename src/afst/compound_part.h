// The pieces of a compound word as the compound search finds them: one
// component (EndOffsetResultPartV2), the state of one search
// (ResultsMementoV2), and the tests that the search and the selection make
// on a component's analysis.
//
// An analysis is the output of a lexicon path in the reading format: the
// stem, then tags each introduced by "+" ("haus+Nn-Std"). All offsets are
// byte offsets into the token that was searched.

#ifndef ZENTAK_AFST_COMPOUND_PART_H_
#define ZENTAK_AFST_COMPOUND_PART_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qor {
namespace afst {

// One component. As a candidate of the search, `begin` is 0, or 1 when the
// component was found behind a skipped linking character, and `end` counts
// from where the search for it started; as a part of a decomposition both are
// offsets from the start of the token.
struct EndOffsetResultPartV2 {
  // The score of a component found where the search stood.
  static constexpr uint16_t kFullScore = 100;

  EndOffsetResultPartV2(int64_t begin, int64_t end, std::string text)
      : begin(begin), end(end), text(std::move(text)) {}

  // The analysis before its first "+" (all of it when it has none).
  std::string_view literal() const;
  // The analysis from its first "+" on (empty when it has none).
  std::string_view tags() const;

  int64_t begin;
  int64_t end;
  // The analysis; the search empties it for prefix and affix components,
  // which cover characters but add nothing to a reading.
  std::string text;
  // Halved for a candidate behind a linking character; always full in a
  // decomposition.
  uint16_t score = kFullScore;
};

using Decomposition = std::vector<EndOffsetResultPartV2>;

// The state of one search over one token.
struct ResultsMementoV2 {
  // The parts from the start of the token to where the search stands; a
  // stack. Empty when a search ends, normally or at the component limit.
  Decomposition path;
  // Each decomposition found: a copy of `path` when it covered the token.
  std::vector<Decomposition> results;
};

// `text` up to its first "+"; all of it when it has none.
std::string_view fst_label_stem(std::string_view text);

// A genitive or definite form: the analysis ends with "+gen" or "+def". A
// compound never begins with one and, for the lookups that filter them, has
// none in its middle.
bool has_invalid_tags(std::string_view text);
// A number: the analysis ends with "Num-Std". A number closes a compound
// only when every component joins numbers: is a number or a coordinating
// conjunction (ends with "Conj-Coord"), as in "dreiundzwanzig".
bool is_number(std::string_view text);
bool joins_numbers(std::string_view text);
// The tags of the analysis begin with "+Prefix" ("+Affix").
bool has_prefix_tag(std::string_view text);
bool has_affix_tag(std::string_view text);

}  // namespace afst
}  // namespace qor

#endif  // ZENTAK_AFST_COMPOUND_PART_H_
