#include "domain/output_filter.h"

#include "document/annotation.h"
#include "document/annotation_filter.h"
#include "document/blackboard.h"
#include "foundation/split_join.h"

namespace qor {
namespace {

void filter_concept(Annotation* annotation, OutputFilter const& filter) {
  if (annotation->type != Annotation::kConcept) return;
  auto* concept = static_cast<Concept*>(annotation);
  if (!concept->state.test(Concept::deleted) && !filter.has(concept->uri)) {
    concept->state.reset(Concept::import);
  }
}

OutputFilter filter_of(std::string const& text, char separator) {
  std::set<std::string> names;
  string::split_set(names, text, separator);
  OutputFilter filter;
  for (auto const& name : names) filter.add(name);
  return filter;
}

}  // namespace

std::pair<OutputFilter::const_iterator, bool> OutputFilter::add(std::string const& name) {
  return names_.insert(name);
}

void OutputFilter::build() {
  std::string pattern = string::join(names_, "|");
  if (pattern.size() > 1 && pattern.front() == '/' && pattern.back() == '/') {
    pattern = pattern.substr(1, pattern.size() - 2);
  }
  matcher_ = std::make_shared<RegexFilter const>(pattern);
}

bool OutputFilter::has(std::string const& name) const {
  return matcher_ == nullptr || (*matcher_)(name);
}

std::shared_ptr<OutputFilter> make_output_filter(std::shared_ptr<DomainFacade> const& /*domain*/,
                                                 std::string const& text) {
  return std::make_shared<OutputFilter>(filter_of(text, '|'));
}

OutputFilter make_output_filter(std::string const& text) {
  OutputFilter filter = filter_of(text, text.find('|') != std::string::npos ? '|' : ',');
  filter.build();
  return filter;
}

bool do_not_return(Concept const& concept) {
  if (concept.state.test(Concept::deleted)) return true;
  return !concept.uri.empty() && (concept.uri[0] == ':' || concept.uri[0] == '$');
}

void filter_output_concepts(Blackboard& blackboard, OutputFilter const& filter) {
  if (filter.empty() || blackboard.annotations == nullptr) return;
  for (Annotation* node = blackboard.annotations->head; node != nullptr; node = node->next) {
    if (node->type == Annotation::kSentence) {
      for (Annotation* member = static_cast<Sentence*>(node)->annotations.head; member != nullptr;
           member = member->next) {
        filter_concept(member, filter);
      }
    } else {
      filter_concept(node, filter);
    }
  }
}

}  // namespace qor
