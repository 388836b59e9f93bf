/*
 * Implements the pattern filter. The constructor strips the slashes and compiles the rule-language
 * pattern once. The three tests then require a whole match against a concept's URI or a plain
 * text, and differ only in which annotations may pass.
 */
#include "document/annotation_filter.h"

#include <utility>

#include "document/rule_pattern.h"

namespace qor {
namespace {

Concept const* as_concept(Annotation const* annotation) {
  // Any annotation that is not a concept yields null, so the annotation tests reject tokens,
  // sentences and end markers.
  return annotation->type == Annotation::kConcept ? static_cast<Concept const*>(annotation)
                                                  : nullptr;
}

}  // namespace

BaseFilter::BaseFilter(std::string text) : text_(std::move(text)) {}

BaseFilter::~BaseFilter() = default;

RegexFilter::RegexFilter(std::string const& text)
    : BaseFilter(is_slashed(text) ? between_slashes(text) : text),
      expression_(compile_rule_pattern(this->text())) {}

RegexFilter::~RegexFilter() = default;

bool RegexFilter::check(Annotation const* annotation) const {
  Concept const* concept = as_concept(annotation);
  return concept != nullptr && expression_.regex_match(concept->uri);
}

bool RegexFilter::operator()(Annotation const* annotation) const {
  Concept const* concept = as_concept(annotation);
  return concept != nullptr && !concept->state.test(Concept::deleted) &&
         expression_.regex_match(concept->uri);
}

bool RegexFilter::operator()(std::string const& text) const {
  return expression_.regex_match(text);
}

}  // namespace qor
