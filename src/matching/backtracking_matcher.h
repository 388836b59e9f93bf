// The backtracking rule matcher: a depth-first search with backtracking
// over the arcs of a rule network, each arc label a test on the annotation
// list of a sentence (see matcher_interface.h for what it returns).
//
// Label kinds by top byte, the low 24 bits being an id or a symbol number:
//   0x10 token       the next Token carries the id (while anchored: the
//                    Token at the current position itself)
//   0x90 any token   the next Token, whatever it carries
//   0x20 concept     the first live concept from the current position
//                    (and, while stacked, the concepts right after it)
//                    carries the id; the input moves to its end marker
//   0x50 attribute   the concept last matched satisfies the attribute test
//                    of input symbol id (zero width)
//   0xA0 property    the nearest Token at or after the latest saved
//                    position has the property, or a reading with the
//                    feature, after the "+" of input symbol id (zero width)
//   0x80 short match a gap: the rest of the rule from each later position,
//                    stopping at the first that gives a path
//   0x60, 0x70       capture begin and end, 0x00 an "@..." symbol: zero
//                    width and recorded in the path; a capture end or
//                    symbol into a final state records the path
//   0x30 concept     a concept carrying the id whose span the inner
//        begin       pattern (the arcs after this one, up to a 0x40 concept
//                    end of the id) matches from the first concept stacked
//                    over the same span to its end marker; a sub-matcher
//                    runs it, and the search resumes after the concept end
//                    that the widest inner match reached (the most tokens
//                    between its first capture begin and last capture end),
//                    its captures standing in the path in the concept's
//                    place
//   0xC0 negation    zero width: the search goes on past the 0xC2 arc of
//                    the next state only when the pattern after its 0xC1
//                    arc, run by a sub-matcher from the next token or
//                    concept, does not reach a 0xC3 negation end
// Another top byte is reported on standard output as "invalid id_type: "
// and its hexadecimal value, and matches nothing.
//
// A matcher serves one thread; it allocates nothing per start position
// beyond the paths it records and the stacks of its sub-matchers (attribute
// tests are parsed and compiled once per matcher). Each search run stops
// after 10000 iterations; once the matcher holds get_zentak_max_results()
// paths it stops searching.

#ifndef ZENTAK_MATCHING_BACKTRACKING_MATCHER_H_
#define ZENTAK_MATCHING_BACKTRACKING_MATCHER_H_

#include <memory>

#include "matching/matcher_interface.h"

namespace qor {

class RuleInterface;

namespace matcher {
namespace afst {

// A new matcher of `rule`, which must be a matcher::afst::RuleFacade owned
// by a shared pointer (as make_rule makes it); the matcher shares it.
std::shared_ptr<MatcherInterface> make_matcher(RuleInterface const* rule);

}  // namespace afst
}  // namespace matcher
}  // namespace qor

#endif  // ZENTAK_MATCHING_BACKTRACKING_MATCHER_H_
