#include "matching/backtracking_matcher.h"

#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "afst/afst.h"
#include "afst/pointer_search.h"
#include "document/sentence_lookup.h"
#include "format/label_kinds.h"
#include "foundation/environment.h"
#include "foundation/logging.h"
#include "matching/label_tests.h"
#include "matching/rule_facade.h"

namespace qor {
namespace matcher {
namespace {

int const zentak_max_results = system::get_environment_int("ZENTAK_MAX_RESULTS", 100);

}  // namespace

int get_zentak_max_results() { return zentak_max_results; }

bool is_deleted_concept(Annotation const* a) {
  return a->type == Annotation::kConcept && static_cast<Concept const*>(a)->state[Concept::deleted];
}

Annotation* next_live(Annotation const* a) {
  Annotation* next = a->next;
  while (next != nullptr && is_deleted_concept(next)) next = next->next;
  return next;
}

namespace afst {
namespace {

using Position = Annotation*;
using Input = qor::afst::InputState<Position>;
using Arc = qor::afst::ArcList::Arc;
using Stack = qor::afst::StateStack<Position>;

// What a matcher shares with the sub-matchers that its concept-begin and
// negation tests run: the captures of the inner patterns chosen so far
// (item outputs SUBMATCHER | n name entry n) and the attribute tests.
struct Shared {
  std::vector<Stack> sub_stacks;
  AttributeTests attribute_tests;
};

// Where an inner pattern reached its concept end: the state to resume from
// and the search stack then.
struct Continuation {
  int32_t state;
  Stack stack;
};

class Matcher final : public MatcherInterface,
                      public qor::afst::IntrusiveMatcherPointers<Matcher, Position> {
 public:
  explicit Matcher(std::shared_ptr<RuleFacade const> rule)
      : IntrusiveMatcherPointers(rule->arcs()),
        owner_(std::move(rule)),
        rule_(*owner_),
        symbols_(rule_.network()->input_symbols()),
        max_results_(static_cast<std::size_t>(static_cast<unsigned>(get_zentak_max_results()))),
        shared_(own_) {}

  // A sub-matcher of `parent`: the same rule, the parent's shared state, a
  // search of its own that steps over non-tokens and tries stacked
  // concepts.
  Matcher(Matcher& parent, Concept const* last_concept)
      : IntrusiveMatcherPointers(parent.rule_.arcs()),
        rule_(parent.rule_),
        symbols_(parent.symbols_),
        max_results_(parent.max_results_),
        last_concept_(last_concept),
        anchored_(false),
        sub_(true),
        shared_(parent.shared_) {}

  void match(RawPtrIterator begin, RawPtrIterator end) override {
    reset();
    anchored_ = true;
    int32_t const start = arcs_.start();
    if (start < 0) return;
    Position const stop = end.get();
    Position p = begin.get();
    if (p != stop && is_deleted_concept(p)) p = next_live(p);
    for (; p != stop && p != nullptr; p = next_live(p)) {
      // Once an inner pattern has matched, every position is tried.
      if (shared_.sub_stacks.empty() ? !may_begin(p) : !is_token_or_concept(p)) continue;
      try_at(start, p, stop);
      if (paths_.size() >= max_results_) return;
    }
  }

  void match_location(RawPtrIterator begin, RawPtrIterator end, bool anchored) override {
    reset();
    anchored_ = anchored;
    stacked_ = true;
    int32_t const start = arcs_.start();
    Position const at = begin.get();
    if (start < 0 || at == end.get() || at == nullptr || !is_token_or_concept(at)) return;
    stack_.push(start, at, invalid_id);
    Input input{at, end.get(), at};
    sub_matcher(input);
  }

  std::string const& input_symbol(int n) const override {
    return symbols_.at(static_cast<std::size_t>(n));
  }

  std::vector<MatchPath>& matches() override { return paths_; }

  void clear() override {
    paths_.clear();
    stack_.clear();
    anchored_ = true;
    stacked_ = true;
    shared_.sub_stacks.clear();
    continuations_.clear();
    last_concept_ = nullptr;
  }

  // The test of one arc of the top item (already advanced past it).
  void check(int32_t state, Arc const& arc, Input& input) {
    static_cast<void>(state);
    uint32_t const label = arc.ilabel;
    uint32_t const id = label & label::kValueMask;
    switch (label::type_byte(label)) {
      case label::type_byte(label::LABLE):
        symbol(arc, input);
        return;
      case label::type_byte(label::TK):
        token(arc, input, id, false);
        return;
      case label::type_byte(label::ANYTK):
        token(arc, input, id, true);
        return;
      case label::type_byte(label::CNCPT):
        concept_test(arc, input, id);
        return;
      case label::type_byte(label::CNCPT_BEG):
        concept_begin(arc, input, id);
        return;
      case label::type_byte(label::CNCPT_END):
        concept_end(arc, input, id);
        return;
      case label::type_byte(label::ATT):
        attribute(arc, input, id);
        return;
      case label::type_byte(label::CAPBEG):
        stack_.push(arc.next, input.current, label);
        return;
      case label::type_byte(label::CAPEND):
        if (arcs_.is_final(arc.next)) {
          collect_results(label, input.current);
        } else {
          stack_.push(arc.next, input.current, label);
        }
        return;
      case label::type_byte(label::SHRTMATCH):
        short_match(arc, input);
        return;
      case label::type_byte(label::PROP):
        property(arc, input, id);
        return;
      case label::type_byte(label::NEGATION):
        negation(arc, input);
        return;
      case label::type_byte(label::ZEK_NEGATION_END):
        negation_end_reached_ = true;
        return;
      default: {
        char hex[9];
        std::snprintf(hex, sizeof hex, "%x", label & label::kTypeMask);
        wlog::log(wlog::kRuntime, wlog::kWarning,
                  [&](std::ostream& out) { out << "invalid id_type: " << hex; });
        return;
      }
    }
  }

 private:
  static bool is_token_or_concept(Position p) {
    return p->type == Annotation::kToken || p->type == Annotation::kConcept;
  }

  // The state that match and match_location start from.
  void reset() {
    shared_.sub_stacks.clear();
    continuations_.clear();
  }

  // Whether a match may begin at `p`, by its kind and the rule's first
  // labels.
  bool may_begin(Position p) const {
    if (p->type == Annotation::kConcept) {
      if (!rule_.has_top_level_id()) return true;
      uint32_t const id = static_cast<Concept const*>(p)->encoded_id;
      return rule_.contains_top_level_id(id | label::CNCPT) ||
             rule_.contains_top_level_id(id | label::CNCPT_BEG);
    }
    if (p->type != Annotation::kToken) return false;
    if (!rule_.has_top_level_id()) return true;
    for (uint32_t id : static_cast<Token const*>(p)->encoded_ids) {
      if (rule_.contains_top_level_id(id | label::TK)) return true;
    }
    return false;
  }

  void try_at(int32_t start, Position p, Position stop) {
    stack_.push(start, p, invalid_id);
    anchored_ = true;
    stacked_ = false;
    Input input{p, stop, p};
    sub_matcher(input);
  }

  void symbol(Arc const& arc, Input& input) {
    std::string const& text = symbols_.at(arc.ilabel);
    if (text.size() < 4 || text[0] != '@') return;
    if (arcs_.is_final(arc.next)) {
      collect_results(arc.ilabel, input.current);
    } else {
      stack_.push(arc.next, input.current, arc.ilabel);
    }
  }

  void token(Arc const& arc, Input& input, uint32_t id, bool any) {
    Position const before = input.current;
    Position t = input.current;
    if (!anchored_) t = first_token(t, input.end);
    stacked_ = true;
    if (t == input.end || t == nullptr || t->type != Annotation::kToken) return;
    if (!any && !t->has(id)) return;
    anchored_ = false;
    stack_.push(arc.next, any ? before : t, invalid_id);
    input.current = next_live(t);
  }

  // The first live concept from the current position, over end markers;
  // null (and the input unmoved) when another kind or the end comes first.
  static Position first_concept(Input& input) {
    Position const first = skip_end_markers(input.current, input.end);
    if (first == nullptr || first->type != Annotation::kConcept) return nullptr;
    input.current = first;
    return first;
  }

  // The live concept after candidate `c` in front of the same token
  // (next_in_run) while stacked; null (current back on `first`) when there
  // is none.
  Position next_candidate(Input& input, Position c, Position first) {
    if (!stacked_) return nullptr;
    c = next_in_run(c, input.end);
    if (c == input.end || c == nullptr || !is_live_concept(c)) {
      input.current = first;
      return nullptr;
    }
    input.current = c;
    return c;
  }

  // The first candidate that carries the id and whose end marker comes
  // before the input's end passes: the input moves to that marker. When
  // every candidate with the id ends beyond, the test passes at the input's
  // end.
  void concept_test(Arc const& arc, Input& input, uint32_t id) {
    last_concept_ = nullptr;
    anchored_ = false;
    Position const first = first_concept(input);
    bool found = false;
    for (Position c = first; c != nullptr; c = next_candidate(input, c, first)) {
      if (!c->has(id)) continue;
      found = true;
      Position const end = own_end(c, input.end);
      if (end == nullptr) continue;
      stack_.push(arc.next, first, invalid_id);
      stacked_ = true;
      last_concept_ = static_cast<Concept const*>(c);
      input.current = end;
      return;
    }
    if (!found) return;
    stack_.push(arc.next, first, invalid_id);
    input.current = input.end;
  }

  void concept_begin(Arc const& arc, Input& input, uint32_t id) {
    Position const first = first_concept(input);
    for (Position c = first; c != nullptr; c = next_candidate(input, c, first)) {
      if (c->has(id) && enter_concept(arc, input, static_cast<Concept const*>(c))) return;
    }
  }

  // Runs the inner pattern (the arc's next state on) over the span of
  // concept `c`, from the first of the concepts stacked over the same span
  // up to c's end marker; on a match the search goes on from where the
  // inner pattern reached its concept end.
  bool enter_concept(Arc const& arc, Input& input, Concept const* c) {
    Position inner = const_cast<Concept*>(c);
    while (inner->prev != nullptr && inner->prev->type == Annotation::kConcept &&
           inner->prev->begin_offset == c->begin_offset &&
           inner->prev->end_offset == c->end_offset) {
      inner = inner->prev;
    }
    if (is_deleted_concept(inner)) inner = next_live(inner);
    Position const marker = own_end(c, input.end);
    if (marker == nullptr || arc.next < 0) return false;
    Position const limit = next_live(marker);
    if (limit == inner || !is_token_or_concept(inner)) return false;

    Matcher sub(*this, c);
    sub.stack_.push(arc.next, inner, invalid_id);
    Input inner_input{inner, limit, inner};
    sub.sub_matcher(inner_input);
    if (sub.continuations_.empty()) return false;
    Continuation& chosen = sub.continuations_[widest(sub.continuations_)];
    if (chosen.state == 0) return false;
    shared_.sub_stacks.push_back(std::move(chosen.stack));
    auto const n = static_cast<uint32_t>(shared_.sub_stacks.size() - 1);

    stack_.top().next_arc = stack_.top().end_arc;  // no other arc of this state
    input.current = marker;
    anchored_ = false;
    stacked_ = true;
    stack_.push(chosen.state, marker, label::SUBMATCHER | n);
    return true;
  }

  // The first of the continuations whose captures cover the most tokens
  // (from the first capture begin to the last capture end).
  static std::size_t widest(std::vector<Continuation> const& continuations) {
    std::size_t best = 0;
    unsigned best_tokens = 0;
    for (std::size_t i = 0; i < continuations.size(); ++i) {
      unsigned const tokens = captured_tokens(continuations[i].stack);
      if (tokens > best_tokens) {
        best = i;
        best_tokens = tokens;
      }
    }
    return best;
  }

  static unsigned captured_tokens(Stack const& stack) {
    std::size_t begin = stack.size();
    std::size_t end = stack.size();
    for (std::size_t i = 0; i < stack.size(); ++i) {
      uint32_t const kind = static_cast<uint32_t>(stack[i].output) & label::kTypeMask;
      if (kind == label::CAPBEG && begin == stack.size()) begin = i;
      if (kind == label::CAPEND) end = i;
    }
    // Saved positions do not decrease up the stack, so the end lies after
    // the begin.
    if (begin == stack.size() || end == stack.size() || end < begin) return 0;
    RawPtrIterator from(stack[begin].position);
    return count_tokens(from, RawPtrIterator(stack[end].position));
  }

  // Only sub-matchers resume from a concept end; it pushes nothing, so the
  // search path ends here.
  void concept_end(Arc const& arc, Input& input, uint32_t id) {
    Position const at = input.current;
    if (at == input.end || at == nullptr || closes(at, id) == nullptr || !sub_) return;
    continuations_.push_back({arc.next, stack_});
  }

  // Zero width: the search goes on past the negation's continuation arc
  // only when its negated pattern does not match from the next token or
  // concept.
  void negation(Arc const& arc, Input& input) {
    Position const at = skip_end_markers(input.current, input.end);
    if (at == nullptr || arc.next < 0 || !is_token_or_concept(at)) return;
    input.current = at;
    std::optional<Arc> negated;
    std::optional<Arc> continuation;
    for (uint32_t i = arcs_.first(arc.next); i != arcs_.last(arc.next); ++i) {
      Arc const candidate = arcs_.arc(i);
      uint32_t const kind = candidate.ilabel & label::kTypeMask;
      if (kind == label::NEGATION_BEG && !negated) negated = candidate;
      if (kind == label::NEGATION_ALT && !continuation) continuation = candidate;
    }
    if (negated && negated->next >= 0) {
      Matcher sub(*this, nullptr);
      sub.stack_.push(negated->next, at, invalid_id);
      Input rest{at, input.end, at};
      sub.sub_matcher(rest);
      if (sub.negation_end_reached_) return;
    }
    if (continuation) stack_.push(continuation->next, input.current, continuation->ilabel);
  }

  void attribute(Arc const& arc, Input& input, uint32_t id) {
    std::string const& text = symbols_.at(id);
    Concept const* tested = last_concept_;
    if (tested == nullptr) {
      Position const saved = stack_.top().position;
      if (saved == nullptr || saved == input.end || saved->type != Annotation::kConcept) return;
      tested = static_cast<Concept const*>(saved);
    }
    if (!passes(shared_.attribute_tests.get(id, text), tested)) return;
    stack_.push(arc.next, input.current, arc.ilabel);
    last_concept_ = nullptr;
  }

  void short_match(Arc const& arc, Input& input) {
    std::size_t const found = paths_.size();
    std::size_t const depth = stack_.size();
    Position const from = input.current;
    for (Position q = from; q != input.end && q != nullptr; q = next_live(q)) {
      if (!is_token_or_concept(q)) continue;
      stack_.push(arc.next, q, invalid_id);
      input.current = q;
      sub_matcher(input);
      if (paths_.size() > found || stack_.size() < depth) break;
    }
    input.current = from;
  }

  void property(Arc const& arc, Input& input, uint32_t id) {
    std::string const& text = symbols_.at(id);
    Position from = stack_[0].position;
    for (std::size_t i = stack_.size(); i-- > 0;) {
      if (stack_[i].position != input.end) {
        from = stack_[i].position;
        break;
      }
    }
    from = first_token(from, input.end);
    if (from == nullptr || !has_property(static_cast<Token const*>(from), property_name(text))) {
      return;
    }
    stack_.push(arc.next, input.end, arc.ilabel);
  }

  // Records the path of the stack, ending with `label` at `current`.
  void collect_results(uint32_t label, Position current) {
    MatchPath path;
    append_captures(path, stack_);
    append(path, current, label);
    paths_.push_back(std::move(path));
    if (paths_.size() >= max_results_) stack_.clear();
  }

  void append_captures(MatchPath& path, Stack const& stack) const {
    for (std::size_t i = 0; i < stack.size(); ++i) {
      append(path, stack[i].position, static_cast<uint32_t>(stack[i].output));
    }
  }

  // A capture label as it is; a sub-match marker as the captures of its
  // inner pattern, which the chosen continuation recorded.
  void append(MatchPath& path, Position at, uint32_t output) const {
    if (is_capture_group(output)) path.emplace_back(at, output);
    if (!is_submatcher(output)) return;
    std::size_t const n = output & label::kValueMask;
    // Markers only name earlier entries, so this ends.
    if (n < shared_.sub_stacks.size()) append_captures(path, shared_.sub_stacks[n]);
  }

  std::shared_ptr<RuleFacade const> const owner_;  // null in a sub-matcher
  RuleFacade const& rule_;
  std::vector<std::string> const& symbols_;
  std::size_t const max_results_;
  Concept const* last_concept_ = nullptr;
  std::vector<MatchPath> paths_;
  bool anchored_ = true;
  bool stacked_ = true;
  bool const sub_ = false;
  // Set when a negated pattern (run by this sub-matcher) reached its end.
  bool negation_end_reached_ = false;
  std::vector<Continuation> continuations_;
  Shared own_;
  Shared& shared_;
};

}  // namespace

std::shared_ptr<MatcherInterface> make_matcher(RuleInterface const* rule) {
  return std::make_shared<Matcher>(dynamic_cast<RuleFacade const&>(*rule).shared_from_this());
}

}  // namespace afst
}  // namespace matcher
}  // namespace qor
