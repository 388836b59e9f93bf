/*
 * Corrects the morphological readings of tokens inside live entity concepts. fix_entities walks
 * each sentence's own annotation list and keeps the concepts whose uri is in entities_to_fix().
 * fix_concept hands every token between such a concept and its end marker to fix_token, which
 * rewrites that token's readings in place.
 */
#include "entities/entity_fixup.h"

#include <algorithm>

#include "document/annotation.h"

namespace qor {
namespace {

void fix_token(Token& token) {
  bool fixed = false;
  // Readings are visited in order, so a reading before the first guessed one keeps its features:
  // readings [noun, guess, verb] end as [noun, Prop-Std, verb without features].
  for (MorphData& reading : token.morph_data) {
    auto const& features = reading.features;
    if (std::find(features.begin(), features.end(), "guess") != features.end()) {
      reading.stem = token.literal;
      reading.set_pos("Prop-Std");
      reading.features.clear();
      fixed = true;
    } else if (fixed) {
      reading.features.clear();
    }
  }
}

void fix_concept(Concept const& concept) {
  for (Annotation* a = concept.next; a != nullptr && a != concept.end_annotation; a = a->next) {
    if (a->type == Annotation::kToken) fix_token(*static_cast<Token*>(a));
  }
}

}  // namespace

std::set<std::string> const& entities_to_fix() {
  static std::set<std::string> const names{"City", "Company", "Organization", "Person"};
  return names;
}

void fix_entities(AnnotationCollection const& annotations) {
  std::set<std::string> const& names = entities_to_fix();
  for (Annotation* node = annotations.head; node != nullptr; node = node->next) {
    if (node->type != Annotation::kSentence) continue;
    for (Annotation* a = static_cast<Sentence*>(node)->annotations.head; a != nullptr;
         a = a->next) {
      if (a->type != Annotation::kConcept) continue;
      auto const* concept = static_cast<Concept const*>(a);
      if (!concept->state.test(Concept::deleted) && names.count(concept->uri) != 0) {
        fix_concept(*concept);
      }
    }
  }
}

}  // namespace qor
