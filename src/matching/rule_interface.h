// One rule of a loaded domain: its stored transducer and pre-filter, the
// cheap test whether it can match a sentence at all, and a fresh matcher
// for each run. The domain loader makes one per rule row; rule clusters
// (matching/rule_cluster.h) own them. A rule is read-only after loading,
// so threads may share it.

#ifndef ZENTAK_MATCHING_RULE_INTERFACE_H_
#define ZENTAK_MATCHING_RULE_INTERFACE_H_

#include <memory>
#include <string>

namespace qor {

class Sentence;
class SentenceIds;

namespace afst {
class AFst;
}  // namespace afst

namespace matcher {
class MatcherInterface;
}  // namespace matcher

class RuleInterface {
 public:
  // The rule's name: the key of its row, "rule_" and the compiler's rule id.
  virtual std::string const& id() const = 0;
  // The value of one attribute of the rule row ("captures", "groups",
  // "debug_info", "rt"); "" when absent.
  virtual std::string const& attribute(std::string const& name) const = 0;
  // The pre-filter: false when the sentence lacks the ids the rule needs.
  virtual bool is_candidate(Sentence const* sentence) const = 0;
  // The same answer, with `ids` a copy of the sentence's id set that a
  // rule may read instead (rule clusters make one per pass for all their
  // rules); by default the sentence's own set is read.
  virtual bool is_candidate_with(Sentence const* sentence, SentenceIds const& ids) const {
    static_cast<void>(ids);
    return is_candidate(sentence);
  }
  // A new matcher of this rule, owned by the caller.
  virtual std::shared_ptr<matcher::MatcherInterface> get_matcher() = 0;
  virtual ~RuleInterface() = default;
  // The pre-filter network.
  virtual std::shared_ptr<afst::AFst> bitset_fsm() const = 0;
};

}  // namespace qor

#endif  // ZENTAK_MATCHING_RULE_INTERFACE_H_
