// The compound search: every way to split a token into a sequence of
// lexicon words that together cover it exactly.
//
// The search walks the token depth first. At each position it asks the
// lexicon for every word that begins there (each analysis of each prefix of
// the rest of the token is a candidate) and follows the candidates, longest
// first, one level deeper per component. Its rules:
// - Level 0 drops genitive and definite forms (has_invalid_tags): a compound
//   does not begin with one.
// - From level 1 on, a linking character ("-" or "s") at the position may be
//   skipped: the words behind it are candidates too, at half score. Once a
//   full-score candidate has been followed at a level, the half-score ones
//   that sort after it are not.
// - Prefix components (tags "+Prefix...") count only at levels 0 and 1 and
//   add no analysis; affix components ("+Affix...") add no analysis.
// - A number ("...Num-Std") closes a compound only when every component is a
//   number or a coordinating conjunction ("...Conj-Coord").
// - A route that goes deeper than `max_components` ends the whole search: a
//   decomposition has at most max_components + 1 parts, and those recorded
//   before the stop remain.
// Among candidates that end at the same place, the one whose analysis has its
// first "#" further in comes first, then the one the lexicon walk found
// first, so a token always yields the same decompositions in the same order.
//
// The search remembers nothing: it walks the lexicon once per route, and the
// routes multiply with the components of several analyses a token repeats
// (exponentially with its length). The compound lookups therefore run
// preferred_decompositions (afst/compound_ranking.h), which gives what they
// read of this search's result in time linear in the positions; the tag
// lookup runs match_section_skip_numbers, bounded in levels (below).
//
// Each lexicon walk is bounded by the matcher's step limit (afst/arc_matcher.h).
// The search reads the lexicon only and writes the memento; it allocates no
// more than its candidates and the decompositions it records need.
// Malformed UTF-8 in the token raises the UTF-8 library's errors.

#ifndef ZENTAK_AFST_COMPOUND_SEARCH_H_
#define ZENTAK_AFST_COMPOUND_SEARCH_H_

#include <cstdint>

#include "afst/compound_part.h"

namespace qor {
namespace afst {

class AFst;

namespace utf8_iterator {

// Searches the token [token_begin, token_end) from `start` (normally
// token_begin) into memento.results; part offsets count from token_begin.
// False when the search stopped at the component limit.
bool match_section(ResultsMementoV2& memento, const AFst& lexicon, const char* start,
                   const char* token_begin, const char* token_end, int max_components);

// The same, stepping over runs of digits and "_" (skip_characters) behind a
// component: a run that begins with a digit becomes a part of its own whose
// analysis is the run followed by "+Num"; one that begins with "_" adds no
// part. A run that reaches the end of the token completes a decomposition.
// Used for hash tags ("#abc123" gives abc and 123+Num). A run is no
// component, so runs do not count toward `max_components`; instead the
// search runs at most 2000 levels (lexicon walks), after which it ends as at
// the component limit (false, the decompositions found before remain) and
// says so in a debug message of the runtime. Ordinary tags need a few dozen;
// the bound keeps tags with many long digit runs, whose routes multiply,
// linear in their length.
bool match_section_skip_numbers(ResultsMementoV2& memento, const AFst& lexicon, const char* start,
                                const char* token_begin, const char* token_end,
                                int max_components);

}  // namespace utf8_iterator

// False only when `candidate`, the last part of memento.path, is a number
// ("...Num-Std") and some part of the path is neither a number nor a
// coordinating conjunction ("...Conj-Coord").
bool is_valid_compound(const ResultsMementoV2& memento, const EndOffsetResultPartV2& candidate);

// A decimal digit (general category Nd) or "_".
bool skip_characters(uint32_t c);

}  // namespace afst
}  // namespace qor

#endif  // ZENTAK_AFST_COMPOUND_SEARCH_H_
