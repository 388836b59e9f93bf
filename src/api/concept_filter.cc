/*
 * Implements concept filtering: SetFilter decides for each concept whether it is left out, and
 * Filter, the client's handle, applies its names to a blackboard and reports them.
 */
#include "api/concept_filter.h"

#include "document/annotation.h"
#include "document/blackboard.h"

namespace qor {

// True means the concept is left out. An empty filter keeps every concept that do_not_return does
// not name.
bool SetFilter::operator()(Concept const& concept) const {
  if (do_not_return(concept)) return true;
  return !filter_.empty() && !filter_.has(concept.uri);
}

Filter::Filter(std::string const& text)
    : api::Object(kKind), set_filter_(std::make_shared<SetFilter>(make_output_filter(text))) {}

Filter::~Filter() = default;

// The JSON cached before the flags change is emptied first.
void Filter::process(Blackboard& blackboard) const {
  blackboard.json_buffer.clear();
  filter_output_concepts(blackboard, set_filter_->filter());
}

std::string Filter::info() const {
  std::string names;
  for (auto const& name : set_filter_->filter()) {
    if (!names.empty()) names += '|';
    names += name;
  }
  return names;
}

}  // namespace qor
