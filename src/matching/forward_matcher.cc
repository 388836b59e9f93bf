#include "matching/forward_matcher.h"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "afst/afst.h"
#include "afst/arc_matcher.h"
#include "afst/pointer_search.h"
#include "format/label_kinds.h"
#include "foundation/logging.h"
#include "matching/label_tests.h"
#include "matching/rule_facade.h"

namespace qor {
namespace matcher {
namespace forward {
namespace {

using Position = Annotation*;
using Input = qor::afst::InputState<Position>;

constexpr uint32_t kFirstKind = 0x1000000;

// What an entry leaves for the path and for the tests after it: the input
// position it saved and the label to record (invalid_id for none).
struct Capture {
  Position saved;
  uint32_t output;
};

class Matcher final : public MatcherInterface {
 public:
  explicit Matcher(std::shared_ptr<RuleFacade const> rule)
      : owner_(std::move(rule)),
        rule_(*owner_),
        symbols_(rule_.network()->input_symbols()),
        list_(rule_.full()),
        max_results_(static_cast<std::size_t>(static_cast<unsigned>(get_zentak_max_results()))) {
    captures_.reserve(qor::afst::kReservedStackEntries);
  }

  void match(RawPtrIterator begin, RawPtrIterator end) override {
    anchored_ = true;
    Position const stop = end.get();
    Position p = begin.get();
    if (p != stop && p != nullptr && is_deleted_concept(p)) p = next_live(p);
    for (; p != stop && p != nullptr; p = next_live(p)) {
      if (!may_begin(p)) continue;
      anchored_ = true;
      Input input{p, stop, p};
      walk(input);
    }
  }

  void match_location(RawPtrIterator begin, RawPtrIterator end, bool anchored) override {
    anchored_ = anchored;
    Position const at = begin.get();
    if (at == end.get() || at == nullptr) return;
    if (at->type != Annotation::kToken && at->type != Annotation::kConcept) return;
    Input input{at, end.get(), at};
    walk(input);
  }

  std::string const& input_symbol(int n) const override {
    return symbols_.at(static_cast<std::size_t>(n));
  }

  std::vector<MatchPath>& matches() override { return paths_; }

  void clear() override {
    paths_.clear();
    captures_.clear();
    anchored_ = true;
    last_concept_ = nullptr;
  }

 private:
  bool may_begin(Position p) const {
    if (p->type == Annotation::kConcept) {
      return rule_.has_top_level_id() &&
             rule_.contains_top_level_id(static_cast<Concept const*>(p)->encoded_id | label::CNCPT);
    }
    if (p->type != Annotation::kToken) return false;
    if (!rule_.has_top_level_id()) return true;
    // The top-level id of a rule that begins with a token is a token label:
    // a binary search of the token's ids finds it.
    uint32_t const first = rule_.top_level_id();
    return (first & label::kTypeMask) == label::TK && p->has(first & label::kValueMask);
  }

  // One attempt from input.current. Its captures are its own: a walk
  // never records what an earlier one left behind.
  void walk(Input& input) {
    captures_.clear();
    for (std::size_t i = 0; i < list_.size() && check_idx(list_[i], input); ++i) {
    }
  }

  // Tests one entry; true to go on with the next one.
  bool check_idx(State const& entry, Input& input) {
    if (entry.input < kFirstKind) return symbol(entry, input);
    switch (entry.kind) {
      case label::TK:
        return token(entry, input, false);
      case label::ANYTK:
        return token(entry, input, true);
      case label::CNCPT:
        return concept_test(entry, input);
      case label::ATT:
        return attribute(entry, input);
      case label::CAPBEG:
        captures_.push_back({input.current, entry.input});
        return true;
      case label::CAPEND:
        record_or_push(entry, input);
        return true;
      case label::PROP:
        return property(entry, input);
      default: {
        char hex[9];
        std::snprintf(hex, sizeof hex, "%x", entry.kind);
        wlog::log(wlog::kRuntime, wlog::kWarning,
                  [&](std::ostream& out) { out << "invalid id_type: " << hex; });
        return false;
      }
    }
  }

  // A capture end or symbol: into a final state it records the path.
  void record_or_push(State const& entry, Input const& input) {
    if (rule_.is_final(entry.next)) {
      collect_results(entry.input, input.current);
    } else {
      captures_.push_back({input.current, entry.input});
    }
  }

  bool symbol(State const& entry, Input const& input) {
    std::string const& text = symbols_.at(entry.input);
    if (text.size() < 4 || text[0] != '@') return false;
    record_or_push(entry, input);
    return true;
  }

  bool token(State const& entry, Input& input, bool any) {
    Position t = input.current;
    if (!anchored_) t = first_token(t, input.end);
    if (t == input.end || t == nullptr || t->type != Annotation::kToken) return false;
    if (!any && !t->has(entry.id)) return false;
    anchored_ = false;
    captures_.push_back({any ? input.current : t, invalid_id});
    input.current = next_live(t);
    return true;
  }

  // The first live concept from the current position over end markers,
  // then each live concept after it in front of the same token
  // (next_in_run), until one carries the id and its end marker comes before
  // the input's end; from that one the input moves to its end marker.
  bool concept_test(State const& entry, Input& input) {
    anchored_ = false;
    last_concept_ = nullptr;
    Position const first = skip_end_markers(input.current, input.end);
    if (first == nullptr || first->type != Annotation::kConcept) return false;
    for (Position c = first; c != nullptr && is_live_concept(c); c = next_in_run(c, input.end)) {
      input.current = c;
      if (!c->has(entry.id)) continue;
      Position const end = own_end(c, input.end);
      if (end == nullptr) continue;
      captures_.push_back({first, invalid_id});
      last_concept_ = static_cast<Concept const*>(c);
      input.current = end;
      return true;
    }
    return false;
  }

  // As in the backtracking matcher, a failing test leaves the concept that
  // the last concept test found for a later attribute test.
  bool attribute(State const& entry, Input const& input) {
    std::string const& text = symbols_.at(entry.id);
    Concept const* tested = last_concept_;
    if (tested == nullptr) {
      if (captures_.empty()) return false;
      Position const saved = captures_.back().saved;
      if (saved == nullptr || saved == input.end || saved->type != Annotation::kConcept) {
        return false;
      }
      tested = static_cast<Concept const*>(saved);
    }
    if (!passes(attribute_tests_.get(entry.id, text), tested)) return false;
    captures_.push_back({input.current, entry.input});
    last_concept_ = nullptr;
    return true;
  }

  // The token at or after the latest saved position that is not the end.
  bool property(State const& entry, Input const& input) {
    std::string const& text = symbols_.at(entry.id);
    if (captures_.empty()) return false;
    Position from = captures_.front().saved;
    for (std::size_t i = captures_.size(); i-- > 0;) {
      if (captures_[i].saved != input.end) {
        from = captures_[i].saved;
        break;
      }
    }
    Position const t = first_token(from, input.end);
    if (t == nullptr || !has_property(static_cast<Token const*>(t), property_name(text))) {
      return false;
    }
    captures_.push_back({input.end, entry.input});
    return true;
  }

  void collect_results(uint32_t label, Position current) {
    MatchPath path;
    for (Capture const& c : captures_) {
      if (is_capture_group(c.output)) path.emplace_back(c.saved, c.output);
    }
    if (is_capture_group(label)) path.emplace_back(current, label);
    paths_.push_back(std::move(path));
    if (paths_.size() >= max_results_) captures_.clear();
  }

  std::shared_ptr<RuleFacade const> const owner_;
  RuleFacade const& rule_;
  std::vector<std::string> const& symbols_;
  std::vector<State> const& list_;
  std::size_t const max_results_;
  std::vector<Capture> captures_;
  std::vector<MatchPath> paths_;
  bool anchored_ = true;
  Concept const* last_concept_ = nullptr;
  AttributeTests attribute_tests_;
};

}  // namespace

std::shared_ptr<MatcherInterface> make_matcher(RuleInterface const* rule) {
  return std::make_shared<Matcher>(dynamic_cast<RuleFacade const&>(*rule).shared_from_this());
}

}  // namespace forward
}  // namespace matcher
}  // namespace qor
