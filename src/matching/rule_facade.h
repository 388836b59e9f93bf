// Rule objects made from the rule rows of a domain file: the pre-filter
// every rule shares (RuleBaseFacade) and the facades of the backtracking
// and the forward matcher. The domain loader calls make_rule once per rule
// row.

#ifndef ZENTAK_MATCHING_RULE_FACADE_H_
#define ZENTAK_MATCHING_RULE_FACADE_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "afst/arc_list.h"
#include "afst/fst_fwd.h"
#include "foundation/attribute_string.h"
#include "matching/forward_states.h"
#include "matching/rule_interface.h"

struct sqlite3;

namespace qor {

// The rule object of row `name` with the row's attribute text. A rule the
// compiler marked "rt=2" gets the forward facade when the forward matcher is
// on (ZENTAK_OPTIMIZATION_LEVEL not 0) and its network is a sequence that
// the forward matcher matches as the backtracking one does
// (forward::is_forward_sequence); every other rule the backtracking facade.
// Throws qor::Exception "Corrupt Domain file, missing network \"<key>\""
// when the rule row or its "bitset_" row holds no readable network, and
// std::out_of_range for a name shorter than five bytes.
std::shared_ptr<RuleInterface> make_rule(std::shared_ptr<sqlite3> db, std::string const& name,
                                         std::string const& attributes);

// The pre-filter row of rule `name`: "bitset_" + name without its first
// five bytes ("rule_"). Its attribute text and network (null when absent).
using BitsetRow = std::pair<std::string, std::shared_ptr<fst::StdVectorFst>>;
BitsetRow get_fsm_bitset(std::shared_ptr<sqlite3> db, std::string const& name);

class RuleBaseFacade : public RuleInterface {
 public:
  // `type`: 1 for the backtracking facade, 2 for the forward one. `bitset`
  // holds a network.
  RuleBaseFacade(uint64_t type, std::string name, AttributeList attributes, BitsetRow bitset);

  std::string const& id() const override { return name_; }
  // The first value of `name`; "" when absent.
  std::string const& attribute(std::string const& name) const override;
  // True when some path of the pre-filter network from its start to a
  // final state uses only labels of the sentence's id set, in any order and
  // with any repetition. Allocates nothing once a thread has tested its
  // largest network.
  bool is_candidate(Sentence const* sentence) const override;
  bool is_candidate_with(Sentence const* sentence, SentenceIds const& ids) const override;
  std::shared_ptr<afst::AFst> bitset_fsm() const override { return bitset_fsm_; }
  // What a sentence must hold for the pre-filter to pass: every label
  // that all paths from the start to a final state read; when there is
  // none, one of the labels of the start state's arcs. None at all means
  // that no sentence passes.
  struct Requirement {
    // Every sentence passes: the start state is final.
    bool always = false;
    // Whether every label is needed, or one of them.
    bool all = false;
    std::vector<uint32_t> labels;  // ascending, each once
  };
  Requirement requirement() const;

 protected:
  // The attribute text of the pre-filter row.
  std::string const& bitset_attributes() const { return bitset_row_.first; }

 private:
  // Stored for the record; nothing reads it.
  [[maybe_unused]] uint64_t type_;
  std::string name_;
  AttributeList attributes_;
  BitsetRow bitset_row_;
  std::shared_ptr<afst::AFst> bitset_fsm_;
  afst::ArcList bitset_arcs_;
};

namespace matcher {
namespace afst {

// The facade of the backtracking matcher (backtracking_matcher.h). Its
// matchers share its ownership, so one may outlive the rule's cluster.
class RuleFacade : public RuleBaseFacade, public std::enable_shared_from_this<RuleFacade> {
 public:
  RuleFacade(std::string name, AttributeList attributes, BitsetRow bitset,
             std::shared_ptr<fst::StdVectorFst> network);

  std::shared_ptr<MatcherInterface> get_matcher() override;

  // The labels that can begin a match, read from "tlb" of the pre-filter
  // row's attribute JSON. Absent (any start may be tried) for no list, an
  // empty one, one of the any-token label alone, or an unreadable one (a
  // label beyond 32 bits or negative among them).
  bool has_top_level_id() const { return top_level_ids_.has_value(); }
  bool contains_top_level_id(unsigned const& label) const;

  std::shared_ptr<qor::afst::AFst> const& network() const { return network_; }
  qor::afst::ArcList const& arcs() const { return arcs_; }

 private:
  std::shared_ptr<qor::afst::AFst> network_;
  qor::afst::ArcList arcs_;
  // Sorted, for a binary search per start position.
  std::optional<std::vector<uint32_t>> top_level_ids_;
};

}  // namespace afst

namespace forward {

// The facade of the forward matcher (forward_matcher.h), for networks that
// pass is_forward_sequence. Its matchers share its ownership.
class RuleFacade : public RuleBaseFacade, public std::enable_shared_from_this<RuleFacade> {
 public:
  // `lists` are collect_states(network).
  RuleFacade(std::string name, AttributeList attributes, BitsetRow bitset,
             std::shared_ptr<fst::StdVectorFst> network, StateLists lists);

  std::shared_ptr<MatcherInterface> get_matcher() override;

  // The input label of the first step: the label every match begins with.
  // False when that is the any-token label.
  bool has_top_level_id() const;
  // For the any-token label: whether `label` is not a concept's; otherwise
  // whether it is the top-level id.
  bool contains_top_level_id(unsigned const& label) const;
  uint32_t top_level_id() const { return top_level_id_; }

  std::shared_ptr<qor::afst::AFst> const& network() const { return network_; }
  std::vector<State> const& steps() const { return lists_.steps; }
  // What the matcher walks.
  std::vector<State> const& full() const { return lists_.full; }
  bool is_final(int32_t state) const { return final_[static_cast<std::size_t>(state)]; }

 private:
  std::shared_ptr<qor::afst::AFst> network_;
  StateLists lists_;
  std::vector<bool> final_;
  uint32_t top_level_id_;
};

}  // namespace forward
}  // namespace matcher
}  // namespace qor

#endif  // ZENTAK_MATCHING_RULE_FACADE_H_
