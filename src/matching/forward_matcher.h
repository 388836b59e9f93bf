// The forward rule matcher: for rules whose network is one sequence of
// labels (forward_states.h), it walks the flattened list of arcs from the
// first entry to the last at each start position, one test per entry, with
// no alternatives and no backtracking; a failing entry ends the attempt.
// The tests are those of the backtracking matcher (backtracking_matcher.h)
// and the paths the same, with these differences:
//   - a start position is tried only when it holds the rule's first label
//     (a token id, or a concept id; any Token for an any-token rule);
//   - a concept test tries the concepts stacked after the first one
//     whenever it runs, and fails when a Token at or after the concept's
//     end comes before an end marker that closes a concept of its id (or
//     the end does);
//   - an attribute or property test with nothing before it to look at
//     fails;
//   - the path limit (get_zentak_max_results()) only empties the captures
//     of the attempt that reached it: later start positions still record.
// A symbol, attribute or property label past the input symbols throws
// std::out_of_range out of match, the paths found before staying. A label
// of another kind is reported on standard output as "invalid id_type: "
// and its kind in hexadecimal, and ends the attempt.
//
// A matcher serves one thread; it allocates nothing per start position
// beyond the paths it records.

#ifndef ZENTAK_MATCHING_FORWARD_MATCHER_H_
#define ZENTAK_MATCHING_FORWARD_MATCHER_H_

#include <memory>

#include "matching/matcher_interface.h"

namespace qor {

class RuleInterface;

namespace matcher {
namespace forward {

// A new matcher of `rule`, which must be a matcher::forward::RuleFacade
// owned by a shared pointer (as make_rule makes it); the matcher shares it.
std::shared_ptr<MatcherInterface> make_matcher(RuleInterface const* rule);

}  // namespace forward
}  // namespace matcher
}  // namespace qor

#endif  // ZENTAK_MATCHING_FORWARD_MATCHER_H_
