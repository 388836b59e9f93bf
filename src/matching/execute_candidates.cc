/*
 * Runs a cluster's candidate rules over an annotation list and inserts the concepts their matches
 * describe. A plain collection lets each rule match the whole list in turn. A priority group
 * instead steps through positions: the first rule that matches at a position takes it, and the
 * walk resumes after that match. Either way, insert_matches collects and prunes the paths, inserts
 * them through the IAddConcept inserter, and then runs the delayed rule functions.
 */
#include "matching/execute_candidates.h"

#include <atomic>
#include <iostream>
#include <string>
#include <utility>

#include "document/add_concept.h"
#include "document/blackboard.h"
#include "domain/domain_facade.h"
#include "foundation/profiler_interface.h"
#include "matching/rule_functions.h"

namespace qor {
namespace {

// Numbers the "MATCH RULE:(" lines of every thread.
std::atomic<int> match_rule_counter{0};

Annotation* first_live(AnnotationList const& annotations) {
  Annotation* first = annotations.head;
  // Matching starts at the first annotation that is not a deleted concept.
  if (first != nullptr && matcher::is_deleted_concept(first)) first = matcher::next_live(first);
  return first;
}

void add_rule_attribute(Blackboard const& blackboard, std::string const& debug_info,
                        std::string& attributes) {
  // The attribute text starts with "@" and pairs are separated by ";". So "" becomes
  // @_rule="<name>", and "@a=1" becomes @a=1;_rule="<name>".
  attributes += attributes.empty() ? "@" : ";";
  attributes += "_rule=\"";
  attributes += blackboard.full_rule_name(debug_info);
  attributes += "\"";
}

// Times a rule's matching and insertions when the document is profiled.
class ProfilerScope {
 public:
  ProfilerScope(profiler::ProfilerInterface* profiler, std::string const& id)
      : profiler_(profiler), id_(id) {
    if (profiler_ != nullptr) profiler_->start(id_);
  }
  ~ProfilerScope() { stop(); }
  // Nulling the profiler makes stop idempotent, so an explicit stop is not repeated by the
  // destructor.
  void stop() {
    if (profiler_ != nullptr) profiler_->stop(id_);
    profiler_ = nullptr;
  }

 private:
  profiler::ProfilerInterface* profiler_;
  std::string const& id_;
};

}  // namespace

IExecuteCandidates::~IExecuteCandidates() = default;

ExecuteCandidatesBase::ExecuteCandidatesBase(Blackboard& blackboard,
                                             std::shared_ptr<DomainFacade> domain,
                                             IAddConcept& inserter)
    : blackboard(&blackboard),
      domain(std::move(domain)),
      inserter(inserter),
      rule_trigger(blackboard.blackboard_options.rule_trigger),
      rule_info(blackboard.blackboard_options.rule_info),
      profiler(blackboard.profiler.get()) {}

bool ExecuteCandidatesBase::insert_matches(matcher::MatcherInterface& matcher,
                                           RuleInterface* rule) {
  // paths_ is a member reused across calls, and match_priority_group reads what it holds
  // afterwards to find where to resume. Returns whether any path survived pruning.
  paths_.clear();
  optimisation::collect_paths(matcher, paths_);
  optimisation::prune(paths_);
  insert_optimized_results(paths_, rule);
  apply_delayed_functions(*blackboard);
  return !paths_.empty();
}

void ExecuteCandidatesBase::match_plain(RuleCandidateCollectionBase const& candidates,
                                        AnnotationList& annotations) {
  for (RuleInterface* rule : candidates.rules()) {
    ProfilerScope timing(profiler, rule->id());
    std::shared_ptr<matcher::MatcherInterface> matcher = rule->get_matcher();
    matcher->match(RawPtrIterator(first_live(annotations)), annotations.end());
    if (!matcher->matches().empty()) insert_matches(*matcher, rule);
  }
}

void ExecuteCandidatesBase::match_priority_group(RuleCandidateCollectionBase const& candidates,
                                                 AnnotationList& annotations) {
  std::vector<std::pair<RuleInterface*, std::shared_ptr<matcher::MatcherInterface>>> rules;
  rules.reserve(candidates.rules().size());
  for (RuleInterface* rule : candidates.rules()) {
    if (rule_trigger) {
      std::cout << std::string(54, '=') << "\nMATCH RULE:(" << ++match_rule_counter
                << "):" << rule->id() << std::endl;
    }
    rules.emplace_back(rule, rule->get_matcher());
  }
  for (Annotation* location = first_live(annotations); location != nullptr;) {
    Annotation* next = nullptr;
    for (auto& [rule, matcher] : rules) {
      matcher->clear();
      ProfilerScope timing(profiler, rule->id());
      matcher->match_location(RawPtrIterator(location), annotations.end(), true);
      if (matcher->matches().empty()) continue;
      // The first rule with any match takes the location, even when pruning leaves nothing to
      // insert; later rules are not tried there.
      if (insert_matches(*matcher, rule)) {
        // Resumes at the end of the first item of the first path, stepping past a deleted concept
        // there.
        next = const_cast<Annotation*>(paths_.front().front().end);
        if (matcher::is_deleted_concept(next)) next = matcher::next_live(next);
      }
      matcher->clear();
      break;
    }
    location = next != nullptr ? next : matcher::next_live(location);
  }
}

void ExecuteCandidatesBase::insert_optimized_results(std::vector<optimisation::Path>& paths,
                                                     RuleInterface* rule) {
  std::string const& debug_info = rule->attribute("debug_info");
  bool const add_rule = rule_info && !debug_info.empty();
  // Static, so the uri pointer stays valid; a capture id missing from concept_ids gets this empty
  // name.
  static std::string const kNoName;
  for (optimisation::Path& path : paths) {
    inserted.clear();
    Concept* parent = nullptr;
    for (std::size_t k = 0; k < path.size(); ++k) {
      optimisation::Item& item = path[k];
      if (add_rule) add_rule_attribute(*blackboard, debug_info, item.attributes);
      std::string const* uri = &kNoName;
      if (domain != nullptr) {
        auto const name = domain->concept_ids.find(item.capture);
        if (name != domain->concept_ids.end()) uri = &name->second;
      }
      Concept* const concept =
          inserter(item.begin, item.end, *uri, item.attributes, parent, rule->id());
      // A failed insertion with no parent, as for a path's first item, ends the path; a failed
      // nested insertion only leaves that item out.
      if (concept != nullptr) {
        inserted.push_back(concept);
      } else if (parent == nullptr) {
        break;
      }
      if (k + 1 == path.size()) break;
      parent = nullptr;
      if (inserted.empty()) continue;
      optimisation::Item& following = path[k + 1];
      // A following item that begins on an end marker is moved to the annotation after it before
      // offsets are compared.
      if (following.begin->type == Annotation::kEndAnnotation && following.begin->next != nullptr) {
        following.begin = following.begin->next;
      }
      // The next item's parent is the latest inserted concept that still reaches its begin offset.
      // For items A [0,10), B [2,5) and C [6,8), B gets parent A; before C, B ends at 5 < 6 and is
      // popped, so C also gets parent A.
      while (!inserted.empty() && inserted.back()->end_offset < following.begin->begin_offset) {
        inserted.pop_back();
      }
      if (!inserted.empty()) parent = inserted.back();
    }
  }
}

void ExecuteCandidates::operator()(RuleCandidateCollectionBase& candidates,
                                   AnnotationList& annotations) {
  switch (candidates.kind()) {
    case kPlainCollection:
      match_plain(candidates, annotations);
      break;
    case kPriorityGroup:
      match_priority_group(candidates, annotations);
      break;
    // Collections of any other kind are left unmatched.
    default:
      break;
  }
}

std::shared_ptr<IExecuteCandidates> create_matcher(Blackboard& blackboard,
                                                   std::shared_ptr<DomainFacade> const& domain,
                                                   IAddConcept& inserter) {
  return std::make_shared<ExecuteCandidates>(blackboard, domain, inserter);
}

}  // namespace qor
