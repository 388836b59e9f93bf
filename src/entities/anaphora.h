// Anaphora resolution: linking words that refer back (pronouns and the
// like) to the entity named earlier.
//
// A rule marks an anaphor with a call concept "zek::anaphora" over its text,
// whose own attributes say what to look for:
//   scope      "from:to", sentences relative to the anaphor's (0 its own,
//              -1 the one before): the window of referents, e.g. "-2:0"
//   concept    the uri a referent must have
//   except     uris joined by ':' that close the window
//   required   any number of "key:value", values a referent must hold
//   relevancy  any number of "key:value:weight", values that make a
//              referent more likely
// The call is queued; running it records its context in the document's
// store. After the domain's "anaphora" cluster, apply() resolves the
// recorded calls: each anaphor gets a concept of its best referent's uri,
// carrying the referent's attributes and canonical text.
//
// Everything here belongs to one document and the thread processing it.

#ifndef ZENTAK_ENTITIES_ANAPHORA_H_
#define ZENTAK_ENTITIES_ANAPHORA_H_

#include <string>
#include <utility>
#include <vector>

#include "document/context.h"
#include "zentak/api.h"

namespace qor {

class Blackboard;
class Concept;

namespace anaphora {

// The body of the built-in function "zek::anaphora" (queued). Records a copy
// of the call's context in the document's store (a context without
// blackboard or concept records nothing) and returns "return : true ".
struct Handler {
  std::string operator()(runtime::Context const& context) const;
};

// One possible resolution. The pointers refer into the document.
struct CandidateInfo {
  Concept* anaphor;
  Concept* referent;
  double relevancy;
};

// The anaphora state of a document (Blackboard::anaphora_store).
struct Store {
  // The candidates of the group of calls being resolved; empty between
  // passes.
  std::vector<CandidateInfo> candidates;
  // Every call recorded on the document, in the order of recording. Never
  // emptied: each pass resolves all of them again.
  std::vector<runtime::Context> contexts;
};

// Contexts by the begin offset of their call concepts.
struct SortReferents {
  bool operator()(runtime::Context const& a, runtime::Context const& b) const;
};

// Candidates by the anaphor's begin offset, then by decreasing relevancy.
struct SortCandidates {
  bool operator()(CandidateInfo const& a, CandidateInfo const& b) const;
};

// The document's store, created empty on the first call.
Store* get_store(Blackboard& blackboard);

// The resolution pass that follows a domain's "anaphora" cluster. Resolves
// every recorded call, in groups of calls whose anaphors begin at one
// offset (the candidates of a group compete: one concept per group), and
// leaves `candidates` empty, also when it throws, so that no later pass
// sees referents that a domain run may have removed since. Errors of a
// call's scope (see mark_candidate) end the pass.
void apply(Blackboard* blackboard);

// Adds to the store the candidates of one recorded call: the live concepts
// of the call's "concept" uri that lie in the scope window, begin at or
// after the except bound, meet the requirements (calculate_relevancy) and
// begin before the anaphor. The window runs from the sentence "from" places
// away from the call's sentence to the one "to" places away; a move past
// the first sentence stops there. The except bound is the end of the first
// sentence, looking at the window's last sentence and then the one before
// it, in which concepts of the "except" uris all lie within one span; none
// when they do not. False, adding nothing, when the window is empty (or
// the call has no sentence); true otherwise.
//
// Throws qor::Exception "Anaphora attribute scope is not valid." when
// "scope" does not split into two pieces at ':', std::invalid_argument or
// std::out_of_range (std::stoi's) when a piece is no 32-bit integer.
bool mark_candidate(runtime::Context const& context);

// Whether `referent` meets the anaphor's "required" values (each key held,
// own list then shared, with a first value equal ignoring ASCII case) and
// its relevancy: over the "relevancy" entries in order, the referent's
// values of the entry's key, own ones then shared ones, are looked at in
// order; each value that differs costs 0.1, and the first equal value adds
// the entry's weight (0 when it reads as no number) and decides. (false, 0)
// when a requirement fails.
std::pair<bool, double> calculate_relevancy(Concept* anaphor, Concept* referent);

// Removes the candidates whose referent's own list holds a value other
// than the required one (exact comparison) for a key of the first
// candidate's "required" values; shared values are not looked at. The rest
// keep their order.
void filter_invalid_required_attributes(std::vector<CandidateInfo>& candidates);

// Removes the candidates whose referent's "_ana" is "no_referent", keeping
// the order of the rest.
void filter_no_referent_attributes(std::vector<CandidateInfo>& candidates);

// Resolves the candidates now in the store: with more than one, the
// required filter; then the "_ana" filter; then, per anaphor begin offset,
// the most relevant candidate (on a tie, the referent in the later
// sentence, or within one sentence the one that begins first) gets a
// concept over its anaphor with the referent's uri, the rule id
// "anaphora", a copy of the referent's own attributes and its shared store.
// A "canonical" that the concept lacks is added (to the shared store when
// there is one) as the referent's canonical text. A refused insertion
// leaves that anaphor unresolved. `candidates` is left filtered and sorted.
void apply_cluster(Blackboard* blackboard);

// True when `rhs` begins with `lhs`, ignoring the case of ASCII letters:
// compare_is("ab", "ABc") is true, compare_is("abc", "ab") false.
ZENTAK_EXPORT bool compare_is(std::string const& lhs, std::string const& rhs);

}  // namespace anaphora
}  // namespace qor

#endif  // ZENTAK_ENTITIES_ANAPHORA_H_
