/*
 * Resolves anaphors recorded by the queued zek::anaphora calls. Handler appends each call's
 * context to the document's Store, and apply() later sorts those contexts by the begin offset of
 * their call concepts and resolves them in groups of equal offset. For each context,
 * mark_candidate() collects live referents of the wanted uri from the scope window, scored by
 * calculate_relevancy(). apply_cluster() then filters the group's candidates, keeps one per
 * anaphor offset and inserts a concept through the blackboard's collector. Store::candidates is
 * the state these steps share; apply() clears it between groups and on exit.
 */
#include "entities/anaphora.h"

#include <algorithm>
#include <cstdint>
#include <locale>
#include <memory>
#include <sstream>

#include "document/add_concept.h"
#include "document/annotation.h"
#include "document/annotation_string.h"
#include "document/attributes.h"
#include "document/blackboard.h"
#include "document/sentence_lookup.h"
#include "foundation/exception.h"
#include "foundation/split_join.h"
#include "foundation/string_utils.h"

namespace qor {
namespace anaphora {
namespace {

constexpr char kScope[] = "scope";
constexpr char kConcept[] = "concept";
constexpr char kExcept[] = "except";
constexpr char kRequired[] = "required";
constexpr char kRelevancy[] = "relevancy";
constexpr char kNoReferentKey[] = "_ana";
constexpr char kNoReferent[] = "no_referent";
constexpr char kRuleId[] = "anaphora";
constexpr char kCanonical[] = "canonical";
// Subtracted once for every referent value of a relevancy key that differs from the wanted value,
// until a matching value is found.
constexpr double kOtherValueCost = 0.1;

// Offsets compared as signed values, so that -1 stands for "none".
using Offset = std::int64_t;

// The concept's own list only; shared values are reached separately through
// attributes.shared_attributes.
Attributes const& own(Concept const* concept) { return concept->attributes.attributes; }

// Piece `i` of `pieces`, or an empty text: malformed values are rejected by
// the rule compiler, but must not be read past their end here.
std::string const& piece(std::vector<std::string> const& pieces, std::size_t i) {
  // Function-local static, so the returned reference stays valid after the call returns.
  static std::string const kNone;
  return i < pieces.size() ? pieces[i] : kNone;
}

double read_weight(std::string const& text) {
  std::istringstream in(text);
  // The classic locale makes '.' the decimal separator whatever the global locale is. A text that
  // reads as no number gives 0, so "x" weighs 0 and "1.5" weighs 1.5.
  in.imbue(std::locale::classic());
  double weight = 0;
  if (!(in >> weight)) weight = 0;
  return weight;
}

// Only a neighbour that is itself a sentence counts; anything else, like the end of the list,
// gives null and so ends the walks that use these two helpers.
Sentence* next_sentence(Annotation const* sentence) {
  Annotation* next = sentence->next;
  return next != nullptr && next->type == Annotation::kSentence ? static_cast<Sentence*>(next)
                                                                : nullptr;
}

Sentence* previous_sentence(Annotation const* sentence) {
  Annotation* prev = sentence->prev;
  return prev != nullptr && prev->type == Annotation::kSentence ? static_cast<Sentence*>(prev)
                                                                : nullptr;
}

template <typename Visit>
void for_each_live_concept(Sentence* sentence, Visit visit) {
  // Visits only the direct members of the sentence's list, in list order, and skips concepts
  // flagged deleted.
  for (Annotation* member = sentence->annotations.head; member != nullptr; member = member->next) {
    if (member->type != Annotation::kConcept) continue;
    auto* concept = static_cast<Concept*>(member);
    if (!concept->state.test(Concept::deleted)) visit(concept);
  }
}

struct Span {
  Offset begin = -1;
  Offset end = -1;
  bool set() const { return begin != -1 || end != -1; }
};

// The end offset of the first sentence, `last` and then the one before it,
// in which the concepts of the `except` uris come to lie within one span;
// -1 when neither gives one.
Offset except_bound(Sentence* last, std::string const& except) {
  // Sorting and removing duplicates lets lower_bound below map each uri to exactly one slot:
  // "B:A:B" becomes [A, B] with two slots.
  std::vector<std::string> uris = string::split_vector(except, ':');
  std::sort(uris.begin(), uris.end());
  uris.erase(std::unique(uris.begin(), uris.end()), uris.end());
  std::vector<Span> slots(uris.size());
  bool has_window = false;
  Span window;

  auto inside_window = [&](Offset begin, Offset end) {
    return has_window && begin >= window.begin && end <= window.end;
  };
  // Slots and window are kept when moving to the previous sentence. Example: except "A:B", with
  // concepts A [10,20] then B [12,18] in `last`. A finds no window, so it opens [10,20] and fills
  // slot A. B lies inside that window and fills slot B. Every slot is then set and inside the
  // window, so the end offset of `last` is returned.
  Sentence* sentence = last;
  for (int looked = 0; looked < 2 && sentence != nullptr; ++looked) {
    bool found = false;
    for_each_live_concept(sentence, [&](Concept* concept) {
      // Once every slot is filled, the remaining concepts of this sentence are ignored.
      if (found) return;
      auto const slot = std::lower_bound(uris.begin(), uris.end(), concept->uri);
      if (slot == uris.end() || *slot != concept->uri) return;
      Span const span{concept->begin_offset, concept->end_offset};
      Span& own_slot = slots[static_cast<std::size_t>(slot - uris.begin())];
      // A span inside the window just takes its slot. A span that contains some filled slot's span
      // widens the window to cover itself. Any other span discards all slots and starts a new
      // window of its own.
      if (inside_window(span.begin, span.end)) {
        own_slot = span;
      } else if (std::any_of(slots.begin(), slots.end(), [&](Span const& s) {
                   return s.set() && span.begin <= s.begin && s.end <= span.end;
                 })) {
        own_slot = span;
        window.begin = std::min(window.begin, span.begin);
        window.end = std::max(window.end, span.end);
      } else {
        std::fill(slots.begin(), slots.end(), Span());
        own_slot = span;
        window = span;
        has_window = true;
      }
      found = std::all_of(slots.begin(), slots.end(),
                          [&](Span const& s) { return s.set() && inside_window(s.begin, s.end); });
    });
    if (found) return sentence->end_offset;
    sentence = previous_sentence(sentence);
  }
  return -1;
}

// The sentence of the call: the context's, else the one holding the
// anaphor.
Sentence* call_sentence(runtime::Context const& context) {
  // A sentence record in the context is used as it is; otherwise the sentence is looked up from
  // the anaphor's begin offset, and null means the call has no sentence.
  if (context.sentence != nullptr) return context.sentence->sentence;
  SentenceInfo const* info = get_sentence(*context.blackboard, context.concept->begin_offset);
  return info != nullptr ? info->sentence : nullptr;
}

Offset sentence_begin(Blackboard& blackboard, Concept const* concept) {
  SentenceInfo const* info = get_sentence(blackboard, concept->begin_offset);
  // -1 when the concept lies in no known sentence, which compares lower than any real begin
  // offset.
  return info != nullptr ? static_cast<Offset>(info->sentence->begin_offset) : -1;
}

// Whether `candidate` should replace `kept`, both of equal relevancy for
// one anaphor: the referent in the later sentence wins, and within one
// sentence the one that begins first.
bool replaces(Blackboard& blackboard, CandidateInfo const& candidate, CandidateInfo const& kept) {
  // Either lookup may be null; two nulls compare equal here and fall through to the begin-offset
  // comparison.
  SentenceInfo const* const sentence = get_sentence(blackboard, candidate.referent->begin_offset);
  SentenceInfo const* const kept_sentence = get_sentence(blackboard, kept.referent->begin_offset);
  if (sentence == kept_sentence) return candidate.referent->begin_offset < kept.referent->begin_offset;
  return sentence_begin(blackboard, candidate.referent) >
         sentence_begin(blackboard, kept.referent);
}

void resolve(Blackboard& blackboard, CandidateInfo const& candidate) {
  Concept* const anaphor = candidate.anaphor;
  Concept* const referent = candidate.referent;
  // Without an end annotation there is no span to cover, and without a collector nothing can be
  // inserted; either way the anaphor stays unresolved without an error.
  if (anaphor->end_annotation == nullptr || blackboard.collector == nullptr) return;
  Concept* const added = (*blackboard.collector)(anaphor, anaphor->end_annotation, referent->uri,
                                                 std::string(), nullptr, kRuleId);
  if (added == nullptr) return;
  // The new concept's own list is overwritten with the referent's, and its shared store is set to
  // the referent's.
  added->attributes.attributes = own(referent);
  added->attributes.shared_attributes = referent->attributes.shared_attributes;
  // Checked after the copy, so a canonical the referent itself carries is kept; only a missing one
  // is taken from get_canonical().
  if (!added->has_attribute(kCanonical)) {
    added->add(kCanonical, get_canonical(referent), kSharedIfAny);
  }
}

}  // namespace

std::string Handler::operator()(runtime::Context const& context) const {
  if (context.blackboard != nullptr && context.concept != nullptr) {
    // A copy of the context is stored; a context lacking a blackboard or concept is dropped
    // without an error.
    get_store(*context.blackboard)->contexts.push_back(context);
  }
  return "return : true ";
}

bool SortReferents::operator()(runtime::Context const& a, runtime::Context const& b) const {
  // Used with std::stable_sort, so contexts at one offset keep their recording order.
  return a.concept->begin_offset < b.concept->begin_offset;
}

bool SortCandidates::operator()(CandidateInfo const& a, CandidateInfo const& b) const {
  if (a.anaphor->begin_offset != b.anaphor->begin_offset) {
    return a.anaphor->begin_offset < b.anaphor->begin_offset;
  }
  // Higher relevancy comes first within an anaphor, so apply_cluster() can take the first
  // candidate of each offset as the best one.
  return a.relevancy > b.relevancy;
}

Store* get_store(Blackboard& blackboard) {
  // Created lazily on first use and held by the blackboard.
  if (blackboard.anaphora_store == nullptr) blackboard.anaphora_store = std::make_shared<Store>();
  return blackboard.anaphora_store.get();
}

void apply(Blackboard* blackboard) {
  Store* const store = get_store(*blackboard);
  // Referents may be removed once the domain run ends ("$" concepts): no
  // candidate outlives the pass, whichever way it ends.
  struct ClearCandidates {
    Store* store;
    ~ClearCandidates() { store->candidates.clear(); }
  } const clear{store};

  std::stable_sort(store->contexts.begin(), store->contexts.end(), SortReferents());
  Offset current = -1;
  // By index and by copy: insertions run rule functions, so nothing of the
  // store is held across them.
  for (std::size_t i = 0; i < store->contexts.size(); ++i) {
    runtime::Context const context = store->contexts[i];
    // A new group starts whenever the begin offset changes: the candidates gathered for the
    // previous offset are resolved and then cleared. On the first iteration, apply_cluster() sees
    // whatever the store already holds. The loop re-reads size() on each turn, so contexts
    // appended while the loop runs are visited too.
    if (static_cast<Offset>(context.concept->begin_offset) != current) {
      current = context.concept->begin_offset;
      apply_cluster(blackboard);
      store->candidates.clear();
    }
    mark_candidate(context);
  }
  // Resolves the last group, which no change of offset follows.
  apply_cluster(blackboard);
}

bool mark_candidate(runtime::Context const& context) {
  Concept* const anaphor = context.concept;
  Attributes const& call = own(anaphor);
  std::vector<std::string> const scope = string::split_vector(get_value(call, kScope), ':');
  // Exactly two pieces are required: "-2:0" gives from -2 and to 0, while "0" or "-1:0:1" throw.
  if (scope.size() != 2) throw Exception("Anaphora attribute scope is not valid.");
  int const from = std::stoi(scope[0]);
  int const to = std::stoi(scope[1]);

  Blackboard& blackboard = *context.blackboard;
  Sentence* const sentence = call_sentence(context);
  if (sentence == nullptr) return false;
  Sentence* const first = move_to_sentence(blackboard, sentence, from);
  Sentence* const last = move_to_sentence(blackboard, sentence, to);
  // An empty or reversed window rejects the call. With scope "0:-1", first is the call's sentence
  // and last is the one before it, so first begins at or after the point where last ends.
  if (first == nullptr || last == nullptr || first->begin_offset >= last->end_offset) return false;

  std::string const& except = get_value(call, kExcept);
  // The bound is -1 when there is no except list or no sentence yields a bound, and -1 admits
  // every referent.
  Offset const lower = except.empty() ? -1 : except_bound(last, except);
  std::string const& uri = get_value(call, kConcept);
  std::vector<CandidateInfo>& candidates = get_store(blackboard)->candidates;
  // Walks from first to last inclusive; the walk also stops early when the next neighbour is not a
  // sentence.
  for (Sentence* s = first; s != nullptr; s = s == last ? nullptr : next_sentence(s)) {
    for_each_live_concept(s, [&](Concept* referent) {
      if (referent->uri != uri || static_cast<Offset>(referent->begin_offset) < lower) return;
      auto const [meets, relevancy] = calculate_relevancy(anaphor, referent);
      // Only referents that begin strictly before the anaphor are kept, so an anaphor never
      // resolves to itself or to anything after it.
      if (meets && anaphor->begin_offset > referent->begin_offset) {
        candidates.push_back({anaphor, referent, relevancy});
      }
    });
  }
  return true;
}

std::pair<bool, double> calculate_relevancy(Concept* anaphor, Concept* referent) {
  Attributes const& call = own(anaphor);
  // Each required entry is "key:value"; piece() turns a missing part into an empty text.
  auto const [required_begin, required_end] = call.values(kRequired);
  for (auto it = required_begin; it != required_end; ++it) {
    std::vector<std::string> const pair = string::split_vector(to_string(it->second), ':');
    std::string const& key = piece(pair, 0);
    if (!referent->has_attribute(key) ||
        !string::iequals(referent->get_attribute(key), piece(pair, 1))) {
      return {false, 0.0};
    }
  }

  double relevancy = 0;
  auto const [relevancy_begin, relevancy_end] = call.values(kRelevancy);
  // Entries are taken in order, and the first matching value returns at once, so later entries no
  // longer count. Example: entry "gender:f:1" against own values m then f gives 0.9, since m costs
  // 0.1 and the match on f adds 1. A referent that matches no entry ends at minus 0.1 for each
  // value looked at.
  for (auto it = relevancy_begin; it != relevancy_end; ++it) {
    std::vector<std::string> const entry = string::split_vector(to_string(it->second), ':');
    std::string const& key = piece(entry, 0);
    std::string const& value = piece(entry, 1);
    Attributes const* const shared = referent->attributes.shared_attributes.get();
    for (Attributes const* list : {&own(referent), shared}) {
      if (list == nullptr) continue;
      auto const [begin, end] = list->values(key);
      for (auto pair = begin; pair != end; ++pair) {
        if (to_string(pair->second) == value) return {true, relevancy + read_weight(piece(entry, 2))};
        relevancy -= kOtherValueCost;
      }
    }
  }
  return {true, relevancy};
}

void filter_invalid_required_attributes(std::vector<CandidateInfo>& candidates) {
  if (candidates.empty()) return;
  std::vector<std::pair<std::string, std::string>> required;
  // Only the first candidate's anaphor supplies the requirements, and they are applied to the
  // whole group.
  auto const [begin, end] = own(candidates.front().anaphor).values(kRequired);
  for (auto it = begin; it != end; ++it) {
    std::vector<std::string> const pair = string::split_vector(to_string(it->second), ':');
    required.emplace_back(piece(pair, 0), piece(pair, 1));
  }
  // A referent lacking the key is kept. One holding any own value other than the required one,
  // compared exactly, is dropped: required "case:nom" drops a referent holding case=acc, even if
  // it also holds case=nom.
  auto const conflicts = [&required](CandidateInfo const& candidate) {
    Attributes const& list = own(candidate.referent);
    return std::any_of(required.begin(), required.end(), [&list](auto const& pair) {
      auto const [first, last] = list.values(pair.first);
      return std::any_of(first, last, [&pair](Attributes::value_type const& attribute) {
        return to_string(attribute.second) != pair.second;
      });
    });
  };
  candidates.erase(std::remove_if(candidates.begin(), candidates.end(), conflicts),
                   candidates.end());
}

void filter_no_referent_attributes(std::vector<CandidateInfo>& candidates) {
  candidates.erase(std::remove_if(candidates.begin(), candidates.end(),
                                  [](CandidateInfo const& candidate) {
                                    return candidate.referent->get_attribute(kNoReferentKey) ==
                                           kNoReferent;
                                  }),
                   candidates.end());
}

void apply_cluster(Blackboard* blackboard) {
  std::vector<CandidateInfo>& candidates = get_store(*blackboard)->candidates;
  if (candidates.empty()) return;
  // The required filter runs only with more than one candidate, so a lone candidate always
  // survives it.
  if (candidates.size() > 1) filter_invalid_required_attributes(candidates);
  filter_no_referent_attributes(candidates);
  if (candidates.empty()) return;
  std::stable_sort(candidates.begin(), candidates.end(), SortCandidates());

  std::vector<CandidateInfo> chosen;
  for (CandidateInfo const& candidate : candidates) {
    // After the sort, the first candidate of each anaphor offset has the highest relevancy. A
    // later one replaces it only on exactly equal relevancy and when replaces() prefers it, each
    // time compared against the current winner.
    if (chosen.empty() || chosen.back().anaphor->begin_offset != candidate.anaphor->begin_offset) {
      chosen.push_back(candidate);
    } else if (candidate.relevancy == chosen.back().relevancy &&
               replaces(*blackboard, candidate, chosen.back())) {
      chosen.back() = candidate;
    }
  }
  // One concept is inserted per distinct anaphor offset, in offset order, after all choices are
  // made.
  for (CandidateInfo const& candidate : chosen) resolve(*blackboard, candidate);
}

bool compare_is(std::string const& lhs, std::string const& rhs) {
  // A prefix test: an empty lhs matches any rhs. Only ASCII a to z are folded, so all other bytes
  // must be equal.
  if (rhs.size() < lhs.size()) return false;
  auto const upper = [](char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  };
  for (std::size_t i = 0; i < lhs.size(); ++i) {
    if (upper(lhs[i]) != upper(rhs[i])) return false;
  }
  return true;
}

}  // namespace anaphora
}  // namespace qor
