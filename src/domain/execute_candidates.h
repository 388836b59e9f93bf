// The executor of the match driver: runs the candidate rules of one
// sentence, keeps the best of overlapping paths (match_optimisation.h) and
// inserts one concept per surviving capture through a concept inserter,
// nesting the captures of one path as parent and child. Queued rule
// functions run after each rule's insertions, so a later rule sees what an
// earlier one did.
//
// In a plain collection every candidate rule matches the whole sentence. In
// a priority group the rules compete location by location: the first rule
// in order that matches at a location takes it, and matching resumes after
// what it took.
//
// An executor serves one match-driver call on the document's thread.

#ifndef ZENTAK_DOMAIN_EXECUTE_CANDIDATES_H_
#define ZENTAK_DOMAIN_EXECUTE_CANDIDATES_H_

#include <memory>
#include <vector>

#include "document/annotation.h"
#include "matching/match_optimisation.h"
#include "matching/rule_cluster.h"

namespace qor {

class Blackboard;
class DomainFacade;
class IAddConcept;

namespace profiler {
class ProfilerInterface;
}  // namespace profiler

using AnnotationList = zentak::common::RawPtrList<Annotation>;

class IExecuteCandidates {
 public:
  // Runs `candidates` over the sentence whose member list is `annotations`.
  virtual void operator()(RuleCandidateCollectionBase& candidates, AnnotationList& annotations) = 0;
  virtual ~IExecuteCandidates();
};

class ExecuteCandidatesBase {
 public:
  // Takes the debug flags and the profiler of the document as they are now.
  ExecuteCandidatesBase(Blackboard& blackboard, std::shared_ptr<DomainFacade> domain,
                        IAddConcept& inserter);

  // Each rule in order matches the whole sentence.
  void match_plain(RuleCandidateCollectionBase const& candidates, AnnotationList& annotations);
  // The rules compete location by location. With the debug flag
  // "rule_trigger" every rule is announced on standard output first.
  void match_priority_group(RuleCandidateCollectionBase const& candidates,
                            AnnotationList& annotations);

  // Inserts the captures of each path in order; the concept of a capture is
  // the parent of the captures of the same path that start inside it. A
  // capture number the domain does not know gives a concept without a name.
  // A refused outer capture ends its path; a refused nested one is passed
  // over. With the debug flag "rule_info" every concept gets "_rule", the
  // full name of the rule's "debug_info". Changes the paths' Items.
  void insert_optimized_results(std::vector<optimisation::Path>& paths, RuleInterface* rule);

  Blackboard* blackboard;
  std::shared_ptr<DomainFacade> domain;
  IAddConcept& inserter;
  bool rule_trigger;
  bool rule_info;
  // Null when the document is not profiled.
  profiler::ProfilerInterface* profiler;
  // The concepts of the path being inserted, innermost last.
  std::vector<Concept*> inserted;

 private:
  // Runs the matches of `matcher` through pruning and insertion; false when
  // no path survived.
  bool insert_matches(matcher::MatcherInterface& matcher, RuleInterface* rule);

  // Reused from rule to rule.
  std::vector<optimisation::Path> paths_;
};

class ExecuteCandidates : public IExecuteCandidates, public ExecuteCandidatesBase {
 public:
  using ExecuteCandidatesBase::ExecuteCandidatesBase;

  // Plain collections and priority groups; a list of any other kind runs
  // nothing.
  void operator()(RuleCandidateCollectionBase& candidates, AnnotationList& annotations) override;
};

// An executor for the document as it is now, inserting through `inserter`.
std::shared_ptr<IExecuteCandidates> create_matcher(Blackboard& blackboard,
                                                   std::shared_ptr<DomainFacade> const& domain,
                                                   IAddConcept& inserter);

}  // namespace qor

#endif  // ZENTAK_DOMAIN_EXECUTE_CANDIDATES_H_
