/*
 * Adds a concept matched by a rule to the annotation list of the sentence that holds the match, or
 * merges the match into an equal concept already there. The string entry point parses the
 * attribute text and rewrites the URI: a "+" list becomes canonical attributes, and a bare filter
 * URI gets a numbered name. The Attributes overload then finds the sentence. It drops a match that
 * crosses a covering concept of its URI, or that lies inside one unless it asks for the shortest
 * match. The placement code then decides between update, insert and ignore. update merges
 * attributes into the existing concept, while insert links a new one, deletes what it encloses and
 * applies the domain's definitions and conditions.
 */
#include "domain/concept_collector.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <iostream>
#include <optional>

#include "document/annotation_string.h"
#include "document/blackboard.h"
#include "document/concept_placement.h"
#include "document/inheritance.h"
#include "document/navigation.h"
#include "document/nested_deletion.h"
#include "document/sentence_lookup.h"
#include "domain/concept_conditions.h"
#include "domain/concept_definition_steps.h"
#include "domain/domain_facade.h"
#include "domain/formatted_attributes.h"
#include "foundation/exception.h"
#include "foundation/profiler_interface.h"
#include "matching/attribute_grammar.h"
#include "matching/rule_functions.h"

namespace qor {

// What the steps of one insertion share.
struct AddConceptToCollection::Match {
  RawPtrIterator start;  // the first annotation that is no end marker
  RawPtrIterator last;
  // These references point at the arguments of the call that builds the Match, which lives only
  // for that call.
  std::string const& uri;
  Attributes const& attributes;
  Concept* parent;
  SentenceInfo* sentence;
  std::uint32_t begin;
  std::uint32_t end;
  bool shortest;
  // The concept of the URI that covers the match and that a shortest match
  // deletes once it is accepted.
  Concept* covering;
};

namespace {

// The kind bits of a concept id in a sentence's encoded ids.
constexpr std::uint32_t kConceptIdKind = 0x20000000;

// The end of the match: the end of the last token before `last`, never
// before `begin`; `begin` when no token stands before `last`. A concept read
// from JSON may cover no token (past the last token of its sentence, between
// two tokens or before the first): a match of it ends where it begins.
std::uint32_t match_end(std::uint32_t begin, Annotation const* last) {
  // Walks back from the annotation before `last`, skipping concepts and end markers: with tokens
  // [0,3) and [4,8) before `last`, the end is 8.
  for (Annotation const* a = last->prev; a != nullptr; a = a->prev) {
    if (a->type == Annotation::kToken) return std::max(begin, a->end_offset);
  }
  return begin;
}

// The last three components of a path, or all of a shorter one.
std::string last_path_components(std::string const& path) {
  // Three rfind steps from the end: "a/b/c/d/e.dom" gives "c/d/e.dom", while "d/e.dom" runs out of
  // slashes and is returned whole, as is a path whose cut reaches position 0.
  std::size_t cut = path.size();
  for (int component = 0; component < 3; ++component) {
    if (cut == 0) return path;
    cut = path.rfind('/', cut - 1);
    if (cut == std::string::npos) return path;
  }
  return path.substr(cut + 1);
}

bool has_formatted_values(Attributes const& list) {
  for (auto const& pair : list) {
    // The pointer form of any_cast gives null for another type instead of throwing.
    if (boost::any_cast<AttributeFormatValue>(&pair.second) != nullptr) return true;
  }
  return false;
}

// "zek::filter" followed by the decimal digits of a hash of the keys and
// value texts in order.
std::string numbered_filter_uri(Attributes const& attributes) {
  std::hash<std::string> const hash;
  std::size_t seed = 0;
  // Each hash is mixed into the running seed, so the number depends on the order of the pairs as
  // well as on their texts.
  auto const combine = [&seed](std::size_t value) {
    seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
  };
  for (auto const& pair : attributes) {
    combine(hash(pair.first));
    combine(hash(to_string(pair.second)));
  }
  return "zek::filter" + std::to_string(seed);
}

// The call context of a concept, made on first use: most concepts have no
// formatted value, name no function and have no definition.
class LazyContext {
 public:
  LazyContext(Blackboard* blackboard, SentenceInfo* sentence, Concept* concept, Concept* parent)
      : blackboard_(blackboard), sentence_(sentence), concept_(concept), parent_(parent) {}

  // Built on the first call and then kept, so resolution, function and definitions of one
  // insertion share one context.
  runtime::Context& get() {
    if (!context_)
      context_.emplace(blackboard_, sentence_, concept_, get_top_level_capture_group(parent_));
    return *context_;
  }

 private:
  Blackboard* const blackboard_;
  SentenceInfo* const sentence_;
  Concept* const concept_;
  Concept* const parent_;
  std::optional<runtime::Context> context_;
};

}  // namespace

// The debug switches and rule_info are read once here; changing them on the blackboard later does
// not affect this collector.
AddConceptToCollection::AddConceptToCollection(Blackboard& blackboard)
    : blackboard_(&blackboard),
      debug_insertion_(blackboard.dbg["insertion"]),
      rule_info_(blackboard.blackboard_options.rule_info),
      debug_overlap_(blackboard.dbg["overlap"]) {}

AddConceptToCollection::~AddConceptToCollection() = default;

Concept* AddConceptToCollection::operator()(RawPtrIterator first, RawPtrIterator last,
                                            std::string const& uri,
                                            std::string const& attribute_text, Concept* parent,
                                            std::string const&) {
  // The trailing rule id is unused here; the profiler's override of this overload reads it.
  Attributes attributes = parse_attributes(attribute_text);
  std::size_t const last_plus = uri.rfind('+');
  if (last_plus != std::string::npos) {
    // Every piece before the last "+" becomes a "canonical" attribute, in order, and the text
    // after it is the URI: "a+b+c" adds canonical "a" and "b" and inserts "c".
    for (std::size_t piece = 0; piece <= last_plus;) {
      std::size_t const plus = uri.find('+', piece);
      attributes.add("canonical", uri.substr(piece, plus - piece));
      piece = plus + 1;
    }
    return (*this)(first, last, uri.substr(last_plus + 1), attributes, parent);
  }
  // Only a URI without "+" is renamed, so filters with different attributes do not share one URI.
  if (uri == "zek::filter")
    return (*this)(first, last, numbered_filter_uri(attributes), attributes, parent);
  return (*this)(first, last, uri, attributes, parent);
}

Concept* AddConceptToCollection::operator()(Annotation const* first, Annotation const* last,
                                            std::string const& uri, std::string const& attributes,
                                            Concept* parent, std::string const& rule_id) {
  // The matchers see the list read-only; the nodes themselves belong to the
  // document being changed.
  return (*this)(RawPtrIterator(const_cast<Annotation*>(first)),
                 RawPtrIterator(const_cast<Annotation*>(last)), uri, attributes, parent, rule_id);
}

Concept* AddConceptToCollection::operator()(RawPtrIterator first, RawPtrIterator last,
                                            std::string const& uri, Attributes const& attributes,
                                            Concept* parent) {
  // After end markers at the front are skipped, both ends must be real annotations; otherwise the
  // match throws instead of giving null.
  RawPtrIterator const start = align_begin(first);
  if (start.get() == nullptr || last.get() == nullptr) {
    throw Exception("[Concept] a match of " + uri + " needs a start and an end in a sentence");
  }
  // The sentence is found by the start offset alone, and a match outside every sentence is
  // dropped.
  SentenceInfo* const sentence = get_sentence(*blackboard_, start->begin_offset);
  if (sentence == nullptr) return nullptr;
  Match match{start,
              last,
              uri,
              attributes,
              parent,
              sentence,
              start->begin_offset,
              match_end(start->begin_offset, last.get()),
              get_value(attributes, "match") == "shortest",
              nullptr};
  if (debug_insertion_) print_match(match);

  // With a covering concept over [0,10), a match over [2,12) crosses it and is dropped, while a
  // match over [2,8) lies inside it and survives only as a shortest match, which replaces it.
  if (Concept* same = has_bigger_concepts(start, match.begin, uri)) {
    if (same->end_offset < match.end) {
      // A concept crossing the start of the match cannot nest with it.
      if (debug_overlap_) {
        std::cout << "! we have a overlapping issue. for " << match.begin << ":" << match.end << ":"
                  << uri << std::endl;
      }
      return nullptr;
    }
    if (!match.shortest) return nullptr;
    match.covering = same;
  }

  // The placement code answers with an action and an annotation: the concept to update, or the
  // annotation to insert before.
  auto const place = find_insertion_point(find_slot(start.get(), *sentence->annotations),
                                          match.begin, match.end, uri);
  if (debug_insertion_) print_outcome(place.first, uri, place.second);
  switch (place.first) {
    case kUpdate:
      return update(match, static_cast<Concept*>(place.second));
    case kInsertBefore:
      return insert(match, place.second);
    case kIgnore:
      break;
  }
  return nullptr;
}

Concept* AddConceptToCollection::update(Match const& match, Concept* existing) {
  // A filtered concept is not revived: the match only marks it deleted and gives no concept.
  if (existing->state.test(Concept::filtered)) {
    existing->state.set(Concept::deleted);
    return nullptr;
  }
  // The covering concept is deleted only once the update is certain.
  if (match.covering != nullptr) match.covering->state.set(Concept::deleted);
  add_parent(existing, match.parent);
  // A concept deleted earlier becomes live again when it is matched again.
  existing->state.reset(Concept::deleted);
  LazyContext context(blackboard_, match.sentence, existing, match.parent);
  // Formatted values are resolved on a copy, so the caller's attributes keep their formats while
  // the existing concept receives the resolved values.
  if (has_formatted_values(match.attributes)) {
    Attributes incoming = match.attributes;
    resolve_attributes(*blackboard_, incoming, context.get());
    existing->add(incoming, kSharedIfAny);
  } else {
    existing->add(match.attributes, kSharedIfAny);
  }
  add_domain_attribute(existing);
  // When the part-of-speech filter rejects the concept, inheritance, function and re-encoding are
  // skipped, but the concept is still returned.
  if (apply_pos_filter(existing)) {
    apply_inheritance(existing);
    if (is_function(existing->uri)) {
      move_to_new_location(*match.sentence->annotations, existing);
      apply_function(*blackboard_, context.get());
    }
    reset_encoding(*blackboard_, existing, match.sentence->sentence);
  }
  return existing;
}

Concept* AddConceptToCollection::insert(Match const& match, Annotation* position) {
  DomainFacade const* const domain = blackboard_->current_domain.get();
  // Checked before anything changes, so a concept refused for spanning a line break leaves the
  // covering concept in place.
  if (domain != nullptr && domain->no_crlf_concepts.count(match.uri) != 0 &&
      has_crlf(*blackboard_, match.begin, match.end)) {
    return nullptr;
  }
  if (match.covering != nullptr) match.covering->state.set(Concept::deleted);

  // Held by unique_ptr until it is linked, so an exception thrown while attributes, parent or
  // encoding are added frees it.
  auto made = std::make_unique<Concept>(match.uri, match.begin, match.end);
  made->add(match.attributes, kSharedIfAny);
  add_domain_attribute(made.get());
  if (match.shortest) made->state.set(Concept::shorted_match);
  add_parent(made.get(), match.parent);
  reset_encoding(*blackboard_, made.get(), match.sentence->sentence);

  AnnotationList& list = *match.sentence->annotations;
  Concept* const parent = match.parent;
  // Example: a parent over [4,8) is itself the insertion point of a capture over [4,8); the
  // capture then goes before the parent's next annotation, or at the parent when nothing follows
  // it.
  if (position != nullptr && position == parent && parent->begin_offset == match.begin &&
      parent->end_offset == match.end) {
    // A capture with its parent's span stays inside the parent.
    position = parent->next != nullptr ? parent->next : parent;
  }
  Concept* const concept = made.release();
  link_concept(list, position, concept, last_covered_token(match.last.get(), concept));

  // A concept rejected by the part-of-speech filter stays linked but gets no inheritance, nested
  // deletion, resolution, function, definitions or conditions.
  if (!apply_pos_filter(concept)) return concept;
  apply_inheritance(concept);
  // A match of a concept read from JSON that covers no token makes a
  // concept that encloses nothing: nothing nested in it is to be deleted,
  // and the deletion, which takes an empty range for a failure, would
  // delete the concept itself.
  if (concept->next != concept->end_annotation &&
      !mark_childeren_as_deleted(list, concept, Concept::deleted)) {
    concept->state.set(Concept::deleted);
  }
  LazyContext context(blackboard_, match.sentence, concept, parent);
  Attributes& own = concept->attributes.attributes;
  // Here the concept's own copy of the attributes is resolved in place, and the match's attributes
  // stay untouched.
  if (has_formatted_values(own)) resolve_attributes(*blackboard_, own, context.get());
  if (is_function(concept->uri)) apply_function(*blackboard_, context.get());
  // Definitions and conditions come from the current domain, so they are skipped without one.
  if (domain != nullptr) {
    if (domain->concept_definitions.count(concept->uri) != 0) {
      apply_concept_definitions(*this, domain->concept_definitions, concept, context.get());
    }
    apply_conditions(*blackboard_, concept);
  }
  return concept;
}

void AddConceptToCollection::add_domain_attribute(Concept* concept) const {
  // "_domain" is written only when rule info is requested and a domain is set; a domain named
  // "/r/x/de/law" gives "x/de/law".
  if (!rule_info_ || blackboard_->current_domain == nullptr) return;
  concept->add("_domain", last_path_components(blackboard_->current_domain->name()), kSharedIfAny);
}

void AddConceptToCollection::print_match(Match const& match) const {
  std::cout << "add concept:" << match.uri << ":" << match.begin << ":" << match.end;
  if (!match.attributes.empty()) std::cout << "@" << match.attributes;
  std::cout << " [" << get_annotation_string(match.start, match.last) << "]" << std::endl;
  std::cout.flush();
}

void AddConceptToCollection::print_outcome(int status, std::string const& uri,
                                           Annotation const* place) const {
  switch (status) {
    case kInsertBefore:
      std::cout << " - add new:" << uri << std::endl;
      break;
    case kIgnore:
      std::cout << " - ignore:" << uri << std::endl;
      break;
    case kUpdate: {
      auto const* existing = static_cast<Concept const*>(place);
      if (existing->state.test(Concept::filtered)) {
        std::cout << " ! has been filtered (sorry):" << uri << "@" << existing->attributes
                  << std::endl;
      } else {
        // The mark 'x' shows a concept still flagged deleted at this point; update clears the flag
        // afterwards.
        std::cout << (existing->state.test(Concept::deleted) ? 'x' : ' ') << " - update:" << uri
                  << "@" << print_verbose(existing->attributes) << std::endl;
      }
      break;
    }
  }
}

Concept* AddConceptToCollectionProfiler::operator()(RawPtrIterator first, RawPtrIterator last,
                                                    std::string const& uri,
                                                    std::string const& attributes, Concept* parent,
                                                    std::string const& rule_id) {
  Concept* const concept =
      AddConceptToCollection::operator()(first, last, uri, attributes, parent, rule_id);
  // Only a match that produced a concept counts as a hit of its rule.
  if (concept != nullptr) blackboard().profiler->hit(rule_id, concept);
  return concept;
}

std::shared_ptr<AddConceptToCollection> create_collector(Blackboard& blackboard) {
  // The variant is chosen when the collector is made; setting a profiler later does not switch it.
  if (blackboard.profiler != nullptr)
    return std::make_shared<AddConceptToCollectionProfiler>(blackboard);
  return std::make_shared<AddConceptToCollection>(blackboard);
}

bool has_crlf(Blackboard const& blackboard, std::uint32_t begin, std::uint32_t end) {
  // Without document text no line break can be found, so the answer is false.
  if (blackboard.text == nullptr) return false;
  // The end is clamped to the text length, so an end past it only shortens the search.
  std::size_t const stop = std::min<std::size_t>(end, blackboard.text_length);
  for (std::size_t from = begin; from < stop;) {
    auto const* const found =
        static_cast<char const*>(std::memchr(blackboard.text + from, '\n', stop - from));
    if (found == nullptr) return false;
    auto const offset = static_cast<std::uint32_t>(found - blackboard.text);
    // A line break inside a joined word is no longer one.
    JoinedStretch const* const joined = blackboard.joined_stretch_at(offset);
    if (joined == nullptr) return true;
    // The search resumes at the stretch's end: a break at 7 inside a stretch [5,12) resumes at 12,
    // so only a '\n' outside every joined stretch counts.
    from = joined->end;
  }
  return false;
}

void reset_encoding(Blackboard& blackboard, Concept* concept, Sentence* sentence) {
  DomainFacade const* const domain = blackboard.current_domain.get();
  if (domain == nullptr) return;
  // A URI the domain does not name gets no id, and the sentence stays unmarked.
  auto const id = domain->concept_names.find(concept->uri);
  if (id == domain->concept_names.end()) return;
  concept->push(id->second);
  // The concept's encoded id enters the sentence's set with the concept kind bit: an id of 5 is
  // stored as 0x20000005.
  sentence->encoded_ids.insert(concept->encoded_id | kConceptIdKind);
  sentence->changed = true;
}

}  // namespace qor
