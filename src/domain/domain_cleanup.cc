/*
 * Runs cleanup passes over the document's annotation list, which holds concepts directly and
 * sentences that hold member lists of their own. remove_intermediate_concepts marks concepts whose
 * URI starts with "$" as to_delete and detaches them from their end markers and from the concepts
 * that start inside them. purge_deleted_concepts then strips deleted or to_delete parents
 * everywhere and frees the to_delete concepts of sentences, so it is what actually removes the
 * marked intermediates. mark_output_concepts_as_import sets the import mark, and to_json lists
 * each namespace action's concepts.
 */
#include "domain/domain_cleanup.h"

#include <algorithm>
#include <vector>

#include <nlohmann/json.hpp>

#include "document/blackboard.h"
#include "document/navigation.h"
#include "domain/output_filter.h"

namespace qor {
namespace {

using nlohmann::json;

bool is_intermediate(Concept const& concept) {
  return !concept.uri.empty() && concept.uri[0] == '$';
}

// Takes `concept` off its end marker; a marker left closing nothing goes.
void take_off_end_marker(Sentence& sentence, EndAnnotation* marker, Concept* concept) {
  // A null marker means the concept was already taken off, as remove_intermediate_concepts does.
  if (marker == nullptr) return;
  auto& closed = marker->concepts;
  closed.erase(std::remove(closed.begin(), closed.end(), concept), closed.end());
  if (!closed.empty()) return;
  sentence.annotations.unlink(marker);
  delete marker;
}

// Visits concepts at the top level and one level inside sentences, not deeper.
template <typename Visit>
void for_each_concept(Blackboard& blackboard, Visit visit) {
  if (blackboard.annotations == nullptr) return;
  for (Annotation* node = blackboard.annotations->head; node != nullptr; node = node->next) {
    if (node->type == Annotation::kConcept) {
      visit(static_cast<Concept*>(node));
    } else if (node->type == Annotation::kSentence) {
      for (Annotation* member = static_cast<Sentence*>(node)->annotations.head;
           member != nullptr; member = member->next) {
        if (member->type == Annotation::kConcept) visit(static_cast<Concept*>(member));
      }
    }
  }
}

}  // namespace

void remove_intermediate_concepts(Blackboard& blackboard) {
  if (blackboard.annotations == nullptr) return;
  // Intermediates whose end marker has not yet been reached in the current sentence; cleared for
  // each sentence.
  std::vector<Concept*> open;
  for (Annotation* node = blackboard.annotations->head; node != nullptr; node = node->next) {
    if (node->type != Annotation::kSentence) continue;
    auto& sentence = *static_cast<Sentence*>(node);
    open.clear();
    for (Annotation* member = sentence.annotations.head; member != nullptr;) {
      // Saved first because the body may unlink and free the current marker.
      Annotation* const next = member->next;
      if (member->type == Annotation::kConcept) {
        auto* concept = static_cast<Concept*>(member);
        if (is_intermediate(*concept)) {
          open.push_back(concept);
          concept->state.set(Concept::to_delete);
        } else {
          // Each concept that starts while intermediates are open goes through remove_parent with
          // each of them; an intermediate inside another skips this step.
          for (Concept* intermediate : open) remove_parent(concept, intermediate);
        }
      } else if (member->type == Annotation::kEndAnnotation && !open.empty()) {
        auto* marker = static_cast<EndAnnotation*>(member);
        auto& closed = marker->concepts;
        for (auto it = open.begin(); it != open.end();) {
          auto const found = std::find(closed.begin(), closed.end(), *it);
          if (found == closed.end()) {
            ++it;
            continue;
          }
          closed.erase(found);
          (*it)->end_annotation = nullptr;
          it = open.erase(it);
        }
        // A marker that closed only intermediates is freed here.
        if (closed.empty()) {
          sentence.annotations.unlink(marker);
          delete marker;
        }
      }
      member = next;
    }
  }
}

void purge_deleted_concepts(Blackboard& blackboard) {
  for_each_concept(blackboard, [](Concept* concept) {
    if (!concept->parents) return;
    auto& parents = *concept->parents;
    // Every parent list is cleaned before any concept is freed below, so none keeps a pointer to a
    // freed concept; concepts marked only deleted lose their children's links but stay in the
    // list.
    parents.erase(std::remove_if(parents.begin(), parents.end(),
                                 [](Concept const* parent) {
                                   return parent->state.test(Concept::deleted) ||
                                          parent->state.test(Concept::to_delete);
                                 }),
                  parents.end());
  });
  if (blackboard.annotations == nullptr) return;
  for (Annotation* node = blackboard.annotations->head; node != nullptr; node = node->next) {
    if (node->type != Annotation::kSentence) continue;
    auto& sentence = *static_cast<Sentence*>(node);
    for (Annotation* member = sentence.annotations.head; member != nullptr;) {
      Annotation* next = member->next;
      if (member->type == Annotation::kConcept) {
        auto* concept = static_cast<Concept*>(member);
        if (concept->state.test(Concept::to_delete)) {
          // A concept that is no intermediate one still stands on its marker.
          if (concept->end_annotation == next) next = next->next;
          take_off_end_marker(sentence, concept->end_annotation, concept);
          sentence.annotations.unlink(concept);
          delete concept;
        }
      }
      member = next;
    }
  }
}

void mark_output_concepts_as_import(Blackboard& blackboard,
                                    std::shared_ptr<OutputFilter> const& filter) {
  for_each_concept(blackboard, [&filter](Concept* concept) {
    // Without a filter every concept is marked; with one, only URIs the filter has, and an
    // existing mark is never cleared.
    if (filter == nullptr) {
      concept->state.set(Concept::import);
    } else if (!concept->state.test(Concept::import) && filter->has(concept->uri)) {
      concept->state.set(Concept::import);
    }
  });
}

json to_json(std::map<std::string, NamespaceAction> const& actions) {
  json object = json::object();
  for (auto const& [name, action] : actions) {
    // Keys follow map order and each set becomes a sorted array, e.g. {"last":["A","B"]}.
    object[name] = json(action.concept_names);
  }
  return object;
}

}  // namespace qor
