// A matcher runs one rule over the annotation list of one sentence and
// gives every way the rule matches as a match path. Both rule matchers
// implement this interface; rule facades (rule_facade.h) make them.

#ifndef ZENTAK_MATCHING_MATCHER_INTERFACE_H_
#define ZENTAK_MATCHING_MATCHER_INTERFACE_H_

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "document/annotation.h"
#include "format/label_kinds.h"

namespace qor {
namespace matcher {

// In output data: no label recorded. Never a label itself.
constexpr unsigned invalid_id = 0xFFFFFFFF;

// The labels a match path records: capture begin and end (bit masks, so
// 0x60.., 0x70.., 0xE0.. and 0xF0.. all pass) and plain symbols (top byte
// 0). False for invalid_id, like every predicate here.
inline bool is_capture_group(unsigned const& label) {
  return label != invalid_id &&
         ((label & label::CAPBEG) == label::CAPBEG || (label & label::CAPEND) == label::CAPEND ||
          (label & label::kTypeMask) == label::LABLE);
}
inline bool is_capture_group_begin(unsigned const& label) {
  return label != invalid_id && (label & label::kTypeMask) == label::CAPBEG;
}
inline bool is_capture_group_end(unsigned const& label) {
  return label != invalid_id && (label & label::kTypeMask) == label::CAPEND;
}
inline bool is_concept_begin(unsigned const& label) {
  return label != invalid_id && (label & label::CNCPT_BEG) == label::CNCPT_BEG;
}
inline bool is_submatcher(unsigned const& label) {
  return label != invalid_id && (label & label::SUBMATCHER) == label::SUBMATCHER;
}

// The recorded labels of one match, in the order the search crossed them,
// each with the annotation that was the input position then (a capture end
// carries the annotation after the capture).
using MatchPath = std::vector<std::tuple<Annotation const*, unsigned>>;

// ZENTAK_MAX_RESULTS as the library read it when it was loaded (default
// 100): the number of paths after which a matcher stops. Negative: no
// limit.
int get_zentak_max_results();

// The next annotation after `a` that is not a deleted concept (null at the
// end of the list).
Annotation* next_live(Annotation const* a);
bool is_deleted_concept(Annotation const* a);

class MatcherInterface {
 public:
  // Runs the rule once, from `begin` only. Anchored: the first token must
  // stand at `begin` itself; otherwise concepts and end markers before it
  // are stepped over.
  virtual void match_location(RawPtrIterator begin, RawPtrIterator end, bool anchored) = 0;
  // Runs the rule from every start position from `begin` up to `end`.
  virtual void match(RawPtrIterator begin, RawPtrIterator end) = 0;
  // Input symbol `n` of the rule network; std::out_of_range when there is
  // none.
  virtual std::string const& input_symbol(int n) const = 0;
  // The paths found since the last clear(), in the order found.
  virtual std::vector<MatchPath>& matches() = 0;
  // Forgets the paths and all search state.
  virtual void clear() = 0;
  virtual ~MatcherInterface() = default;
};

}  // namespace matcher
}  // namespace qor

#endif  // ZENTAK_MATCHING_MATCHER_INTERFACE_H_
