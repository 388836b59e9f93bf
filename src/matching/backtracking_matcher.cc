#include "matching/backtracking_matcher.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "afst/afst.h"
#include "afst/pointer_search.h"
#include "document/annotation_string.h"
#include "domain/label_kinds.h"
#include "foundation/environment.h"
#include "foundation/regex.h"
#include "matching/attribute_grammar.h"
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

bool is_live_concept(Annotation const* a) {
  return a->type == Annotation::kConcept && !static_cast<Concept const*>(a)->state[Concept::deleted];
}

// The characters that a regular expression reads as operators.
std::string escape_literal(std::string const& text) {
  std::string escaped;
  for (char c : text) {
    if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos) escaped += '\\';
    escaped += c;
  }
  return escaped;
}

// One attribute label, parsed and compiled on first use.
struct AttributeTest {
  enum Kind { kContains, kMatch, kPairs };
  Kind kind = kPairs;
  Attributes pairs;
  Regex regex;  // empty when the pattern did not compile: nothing passes
};

// The value of an attribute test without its mark: the opening quote or
// slash that the matcher grammar keeps (a triple-quoted value has none).
std::string unmarked(std::string const& value) {
  return !value.empty() && (value[0] == '"' || value[0] == '/') ? value.substr(1) : value;
}

Regex compile(std::string const& pattern, bool case_insensitive) {
  try {
    return case_insensitive ? zek_regex_case_insenitive(pattern) : zek_regex(pattern);
  } catch (std::exception const& e) {
    std::cerr << "Could not parse regular expression. " << pattern << ": " << e.what() << '\n';
    return Regex();
  }
}

AttributeTest make_attribute_test(std::string const& symbol) {
  std::size_t const at = symbol.find('@');
  AttributeTest test;
  test.pairs = parse_attributes_matcher(at == std::string::npos ? std::string() : symbol.substr(at));
  auto const find = [&](char const* key) {
    return std::find_if(test.pairs.begin(), test.pairs.end(),
                        [&](Attributes::value_type const& p) { return p.first == key; });
  };
  if (auto contains = find("_contains"); contains != test.pairs.end()) {
    std::string const& value = qor::to_string(contains->second);
    // A quoted value is a text to look for; a slash value a pattern.
    std::string const inner =
        !value.empty() && value[0] == '/' ? unmarked(value) : escape_literal(unmarked(value));
    test.kind = AttributeTest::kContains;
    test.regex = compile(".*" + inner + ".*", true);
  } else if (auto match = find("_match"); match != test.pairs.end()) {
    test.kind = AttributeTest::kMatch;
    test.regex = compile(unmarked(qor::to_string(match->second)), false);
  }
  return test;
}

class Matcher final : public MatcherInterface,
                      public qor::afst::IntrusiveMatcherPointers<Matcher, Position> {
 public:
  explicit Matcher(std::shared_ptr<RuleFacade const> rule)
      : IntrusiveMatcherPointers(rule->arcs()),
        owner_(std::move(rule)),
        rule_(*owner_),
        symbols_(rule_.network()->input_symbols()),
        max_results_(static_cast<std::size_t>(static_cast<unsigned>(get_zentak_max_results()))) {}

  void match(RawPtrIterator begin, RawPtrIterator end) override {
    anchored_ = true;
    int32_t const start = arcs_.start();
    if (start < 0) return;
    Position const stop = end.get();
    Position p = begin.get();
    if (p != stop && is_deleted_concept(p)) p = next_live(p);
    for (; p != stop && p != nullptr; p = next_live(p)) {
      if (!may_begin(p)) continue;
      try_at(start, p, stop);
      if (paths_.size() >= max_results_) return;
    }
  }

  void match_location(RawPtrIterator begin, RawPtrIterator end, bool anchored) override {
    anchored_ = anchored;
    stacked_ = true;
    int32_t const start = arcs_.start();
    Position const at = begin.get();
    if (start < 0 || at == end.get() || at == nullptr) return;
    if (at->type != Annotation::kConcept && at->type != Annotation::kToken) return;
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
      case label::type_byte(label::CNCPT_BEG):
      case label::type_byte(label::CNCPT_END):
      case label::type_byte(label::NEGATION):
      case label::type_byte(label::NEGATION_BEG):
      case label::type_byte(label::NEGATION_ALT):
      case label::type_byte(label::ZEK_NEGATION_END):
        return;
      default: {
        char hex[9];
        std::snprintf(hex, sizeof hex, "%x", label & label::kTypeMask);
        std::cout << "invalid id_type: " << hex << '\n';
        return;
      }
    }
  }

 private:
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
    if (!anchored_) {
      while (t != input.end && t != nullptr && t->type != Annotation::kToken) t = next_live(t);
    }
    stacked_ = true;
    if (t == input.end || t == nullptr || t->type != Annotation::kToken) return;
    if (!any && !t->has(id)) return;
    anchored_ = false;
    stack_.push(arc.next, any ? before : t, invalid_id);
    input.current = next_live(t);
  }

  void concept_test(Arc const& arc, Input& input, uint32_t id) {
    last_concept_ = nullptr;
    anchored_ = false;
    Position first = input.current;
    while (first != input.end && first != nullptr &&
           (first->type == Annotation::kEndAnnotation || is_deleted_concept(first))) {
      first = first->next;
    }
    if (first == input.end || first == nullptr || first->type != Annotation::kConcept) return;
    input.current = first;
    for (Position candidate = first;;) {
      if (candidate->has(id)) {
        accept_concept(arc, input, candidate, first, id);
        return;
      }
      if (!stacked_) return;
      candidate = next_live(candidate);
      if (candidate == input.end || candidate == nullptr || !is_live_concept(candidate)) {
        input.current = first;
        return;
      }
      input.current = candidate;
    }
  }

  // The concept test passed at `candidate`: the input moves to the first
  // end marker that closes a concept carrying the id.
  void accept_concept(Arc const& arc, Input& input, Position candidate, Position first,
                      uint32_t id) {
    for (Position w = next_live(candidate); w != input.end && w != nullptr; w = next_live(w)) {
      if (w->type != Annotation::kEndAnnotation) continue;
      for (Annotation* listed : static_cast<EndAnnotation const*>(w)->concepts) {
        if (!listed->has(id)) continue;
        stack_.push(arc.next, first, invalid_id);
        stacked_ = true;
        last_concept_ = static_cast<Concept const*>(listed);
        input.current = w;
        return;
      }
    }
    stack_.push(arc.next, first, invalid_id);
    input.current = input.end;
  }

  void attribute(Arc const& arc, Input& input, uint32_t id) {
    std::string const& text = symbols_.at(id);
    Concept const* tested = last_concept_;
    if (tested == nullptr) {
      Position const saved = stack_.top().position;
      if (saved == nullptr || saved == input.end || saved->type != Annotation::kConcept) return;
      tested = static_cast<Concept const*>(saved);
    }
    auto found = attribute_tests_.find(id);
    if (found == attribute_tests_.end()) {
      found = attribute_tests_.emplace(id, make_attribute_test(text)).first;
    }
    if (!passes(found->second, tested)) return;
    stack_.push(arc.next, input.current, arc.ilabel);
    last_concept_ = nullptr;
  }

  static bool passes(AttributeTest const& test, Concept const* c) {
    switch (test.kind) {
      case AttributeTest::kContains: {
        if (test.regex.empty()) return false;
        std::string const canonical = get_canonical(c);
        if (test.regex.regex_match(canonical)) return true;
        std::string const source =
            get_annotation_real_string(RawPtrIterator(const_cast<Concept*>(c)),
                                       RawPtrIterator(c->end_annotation));
        return source != canonical && test.regex.regex_match(source);
      }
      case AttributeTest::kMatch:
        return !test.regex.empty() && test.regex.regex_match(get_canonical(c));
      case AttributeTest::kPairs:
        if (test.pairs.size() == 0) return false;
        for (auto const& pair : test.pairs) {
          if (!c->match(pair)) return false;
        }
        return true;
    }
    return false;
  }

  void short_match(Arc const& arc, Input& input) {
    std::size_t const found = paths_.size();
    std::size_t const depth = stack_.size();
    Position const from = input.current;
    for (Position q = from; q != input.end && q != nullptr; q = next_live(q)) {
      if (q->type != Annotation::kConcept && q->type != Annotation::kToken) continue;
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
    while (from != input.end && from != nullptr && from->type != Annotation::kToken) {
      from = next_live(from);
    }
    if (from == input.end || from == nullptr) return;
    std::size_t const plus = text.find('+');
    std::string_view const name =
        plus == std::string::npos ? std::string_view() : std::string_view(text).substr(plus + 1);
    if (!has_property(static_cast<Token const*>(from), name)) return;
    stack_.push(arc.next, input.end, arc.ilabel);
  }

  static bool has_property(Token const* t, std::string_view name) {
    for (auto const& p : t->properties) {
      if (p == name) return true;
    }
    for (auto const& reading : t->morph_data) {
      for (auto const& feature : reading.features) {
        if (feature == name) return true;
      }
    }
    return false;
  }

  // Records the path of the stack, ending with `label` at `current`.
  void collect_results(uint32_t label, Position current) {
    MatchPath path;
    for (std::size_t i = 0; i < stack_.size(); ++i) {
      auto const output = static_cast<unsigned>(stack_[i].output);
      if (is_capture_group(output)) path.emplace_back(stack_[i].position, output);
    }
    if (is_capture_group(label)) path.emplace_back(current, label);
    paths_.push_back(std::move(path));
    if (paths_.size() >= max_results_) stack_.clear();
  }

  std::shared_ptr<RuleFacade const> const owner_;
  RuleFacade const& rule_;
  std::vector<std::string> const& symbols_;
  std::size_t const max_results_;
  Concept const* last_concept_ = nullptr;
  std::vector<MatchPath> paths_;
  bool anchored_ = true;
  bool stacked_ = true;
  std::unordered_map<uint32_t, AttributeTest> attribute_tests_;
};

}  // namespace

std::shared_ptr<MatcherInterface> make_matcher(RuleInterface const* rule) {
  return std::make_shared<Matcher>(dynamic_cast<RuleFacade const&>(*rule).shared_from_this());
}

}  // namespace afst
}  // namespace matcher
}  // namespace qor
