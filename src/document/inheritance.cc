/*
 * Resolves a concept's "inherit" attributes by copying attributes from other concepts in the
 * sentence's annotation list. apply_inheritance sends each value to one of two collectors. The
 * true form walks back from the end marker over nested concepts of the same URI. The reference
 * form parses URI[n].key and counts forward from the equal-span group start that
 * align_begin_concept finds. The collectors only read, and apply_inheritance changes the concept
 * only after every value is collected.
 */
#include "document/inheritance.h"

#include <vector>

#include "foundation/logging.h"

namespace qor {

// Only one digit fits in the brackets, so Name[10] does not match and the reference is dropped
// with a debug log.
Regex const inherit_regex_pattern =
    zek_regex("([A-Za-z_0-9]+)\\[([1-9])\\](?:\\.([A-Za-z_0-9]+))?");

namespace {

bool is_internal(std::string const& key) { return !key.empty() && key.front() == '_'; }

// A concept of `uri` that still counts.
Concept* live_concept(Annotation* a, std::string const& uri) {
  if (a == nullptr || a->type != Annotation::kConcept) return nullptr;
  auto* c = static_cast<Concept*>(a);
  return c->uri == uri && !c->state.test(Concept::deleted) ? c : nullptr;
}

// Adds to `result` the pairs of the source's own list, then of its shared
// list, whose key `take` accepts.
template <typename Take>
void collect_from(Concept const& source, Attributes& result, Take const& take) {
  Attributes const* const lists[] = {&source.attributes.attributes,
                                     source.attributes.shared_attributes.get()};
  for (Attributes const* list : lists) {
    if (list == nullptr) continue;
    for (auto const& pair : *list) {
      if (take(pair.first)) result.add(pair);
    }
  }
}

}  // namespace

void apply_inheritance(Concept* concept) {
  if (concept->uri == "zek::anaphora") return;
  // Every reference is collected before remove_attributes runs, since the range and the value
  // references point into the list that removal changes.
  auto const references = concept->attributes.attributes.values("inherit");
  if (references.first == references.second) return;
  std::vector<Attributes> collected;
  for (auto reference = references.first; reference != references.second; ++reference) {
    std::string const& value = to_string(reference->second);
    collected.push_back(value == "true" ? collect_inheritance_attribute(concept)
                                        : collect_inheritance_attribute(concept, value));
  }
  concept->remove_attributes("inherit");
  for (Attributes const& list : collected) concept->add(list, kSharedIfAny);
}

Attributes collect_inheritance_attribute(Concept* concept) {
  Attributes result;
  if (concept->end_annotation == nullptr) return result;
  for (Annotation* a = concept->end_annotation->prev; a != nullptr && a != concept; a = a->prev) {
    Concept const* nested = live_concept(a, concept->uri);
    if (nested == nullptr) continue;
    // Testing result as it grows keeps the first value of each key met, so a multi-valued key
    // yields only its first value and the own list beats the shared one.
    collect_from(*nested, result, [&result](std::string const& key) {
      return !is_internal(key) && !result.has_attribute(key);
    });
  }
  return result;
}

Attributes collect_inheritance_attribute(Concept* concept, std::string const& value) {
  Attributes result;
  SMatch reference;
  if (!inherit_regex_pattern.regex_match(value, reference)) {
    wlog::log(wlog::kRuntime, wlog::kDebug, [](std::ostream& out) {
      out << "Could not parse inherit attribute, check your rules";
    });
    return result;
  }
  std::string const& uri = reference[1].str;
  int wanted = reference[2].str[0] - '0';
  std::string const& key = reference[3].str;
  Concept* const group = align_begin_concept(concept);
  for (Annotation* a = group; a != nullptr && a != group->end_annotation; a = a->next) {
    Concept const* source = live_concept(a, uri);
    // wanted counts down on each live candidate: with Name[2] the first match leaves 1 and is
    // skipped, the second reaches 0 and is taken.
    if (source == nullptr || source == concept || --wanted > 0) continue;
    collect_from(*source, result, [&key](std::string const& k) {
      return !is_internal(k) && (key.empty() || k == key);
    });
    break;
  }
  return result;
}

Concept* align_begin_concept(Concept* concept) {
  if (concept == nullptr) return nullptr;
  Annotation* first = concept;
  while (first->prev != nullptr && first->prev->type == Annotation::kConcept &&
         first->prev->begin_offset == concept->begin_offset &&
         first->prev->end_offset == concept->end_offset) {
    first = first->prev;
  }
  return static_cast<Concept*>(first);
}

}  // namespace qor
