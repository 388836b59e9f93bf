/*
 * Builds the concept export filter and applies it to a document. Names are gathered in a sorted
 * set; build() turns them into one of two forms, an equality set plus an optional compiled
 * alternation, or a single expression compiled from the whole joined text, and has() consults
 * whichever form exists. filter_output_concepts walks the top-level list and each sentence's
 * members and clears the import flag of every live concept the filter rejects. A filter that is
 * never built holds neither form and accepts every name.
 */
#include "domain/output_filter.h"

#include <algorithm>
#include <cctype>

#include "document/annotation.h"
#include "document/annotation_filter.h"
#include "document/blackboard.h"
#include "foundation/split_join.h"

namespace qor {
namespace {

void filter_concept(Annotation* annotation, OutputFilter const& filter) {
  if (annotation->type != Annotation::kConcept) return;
  auto* concept = static_cast<Concept*>(annotation);
  // Deleted concepts are left alone, and the flag is only ever cleared, so filtering the same
  // document twice gives the same result.
  if (!concept->state.test(Concept::deleted) && !filter.has(concept->uri)) {
    concept->state.reset(Concept::import);
  }
}

// A name that the expression matches only by equality.
bool is_literal(std::string const& name) {
  return std::all_of(name.begin(), name.end(), [](char c) {
    // The cast to unsigned char is required because std::isalnum on a negative char is undefined;
    // bytes of 0x80 and up count as literal, so non-ASCII names stay on the equality path.
    auto const byte = static_cast<unsigned char>(c);
    return std::isalnum(byte) || byte == '_' || byte == ':' || byte == '-' || byte >= 0x80;
  });
}

// A name that is one alternative of the joined expression on its own: no
// group, class, repetition bounds, alternation or escape can reach beyond it.
bool stands_alone(std::string const& name) {
  // The backslash is included because an escape at the end of one name would swallow the "|" that
  // joins it to the next.
  return name.find_first_of("()[]{}|\\") == std::string::npos;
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
  // The size check keeps a lone "/" from counting as slashed, since its front and back are the
  // same character.
  bool const slashed = pattern.size() > 1 && pattern.front() == '/' && pattern.back() == '/';
  // Example: {"Org.*", "Person"} gives literals {"Person"} and the expression "Org.*"; adding a
  // name such as "(A|B)" sends the whole set down the single-expression path.
  if (!slashed && !names_.empty() && std::all_of(names_.begin(), names_.end(), stands_alone)) {
    auto literals = std::make_shared<std::unordered_set<std::string>>();
    std::set<std::string> patterns;
    for (std::string const& name : names_) {
      if (is_literal(name)) {
        literals->insert(name);
      } else {
        patterns.insert(name);
      }
    }
    std::shared_ptr<RegexFilter const> matcher;
    if (!patterns.empty()) {
      matcher = std::make_shared<RegexFilter const>(string::join(patterns, "|"));
    }
    // Both members change only after the expression has compiled, so a throw from RegexFilter
    // leaves the previous pair intact.
    matcher_ = std::move(matcher);
    literals_ = std::move(literals);
    return;
  }
  if (slashed) pattern = pattern.substr(1, pattern.size() - 2);
  matcher_ = std::make_shared<RegexFilter const>(pattern);
  // A null literals_ marks the single-expression mode for has().
  literals_ = nullptr;
}

bool OutputFilter::has(std::string const& name) const {
  if (literals_ != nullptr) {
    return literals_->count(name) != 0 || (matcher_ != nullptr && (*matcher_)(name));
  }
  // An unbuilt filter has a null matcher and accepts every name.
  return matcher_ == nullptr || (*matcher_)(name);
}

std::shared_ptr<OutputFilter> make_output_filter(std::shared_ptr<DomainFacade> const& /*domain*/,
                                                 std::string const& text) {
  return std::make_shared<OutputFilter>(filter_of(text, '|'));
}

OutputFilter make_output_filter(std::string const& text) {
  // Example: "a|b,c" splits at "|" into "a" and "b,c"; only text without any "|" is split at
  // commas.
  OutputFilter filter = filter_of(text, text.find('|') != std::string::npos ? '|' : ',');
  filter.build();
  return filter;
}

bool do_not_return(Concept const& concept) {
  if (concept.state.test(Concept::deleted)) return true;
  // The prefix check needs a non-empty name; an empty name is returned unless deleted.
  return !concept.uri.empty() && (concept.uri[0] == ':' || concept.uri[0] == '$');
}

void filter_output_concepts(Blackboard& blackboard, OutputFilter const& filter) {
  if (filter.empty() || blackboard.annotations == nullptr) return;
  // Only one level of nesting is visited: members of a sentence, plus top-level nodes, which
  // filter_concept ignores unless they are concepts.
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
