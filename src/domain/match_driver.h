// The match driver: runs a domain file's rule collections over a document,
// collection by collection and sentence by sentence. Each sentence is offered
// to the rules whose pre-filter passes; the executor (execute_candidates.h)
// runs them and inserts their concepts; a sentence that changed is matched
// again, in at most 19 passes per collection. After the last collection of a
// namespace come the namespace's entity steps and actions.
//
// The document must be encoded for the domain first: the pre-filter and the
// matchers read the encoded ids.

#ifndef ZENTAK_DOMAIN_MATCH_DRIVER_H_
#define ZENTAK_DOMAIN_MATCH_DRIVER_H_

#include <functional>
#include <memory>
#include <set>
#include <string>

#include "domain/execute_candidates.h"

namespace qor {

class AnnotationCollection;

// The steps that follow the last collection of a namespace. The defaults
// are anaphora::apply, instances::apply and fix_entities; tests put
// recorders in their place.
struct PostClusterSteps {
  std::function<void(Blackboard*)> anaphora;
  std::function<void(Blackboard*)> instances;
  std::function<void(AnnotationCollection const&)> fix_entities;
};
PostClusterSteps const& default_post_cluster_steps();

// Runs one collection with `inserter`, without the steps that follow
// collections. Always true.
bool match_ids(Blackboard& blackboard, std::shared_ptr<DomainFacade> const& domain,
               RuleCollectionBase const& collection, IAddConcept& inserter);

// Runs the domain's collections whose namespace key is in `names` (all of
// them for an empty set) with the document's concept collector. After each
// active collection (the last of its namespace): "anaphora" runs
// steps.anaphora unless the domain's anaphora flag is off or the option
// "anaphora" is false; "instances" runs steps.instances when the domain's
// instances flag is on; every one applies its namespace's actions;
// "entities" then runs steps.fix_entities. The actions of "last" close the
// run. With the debug flag "insertion" each collection is announced on
// standard output. Errors of rules, matchers, insertion and steps pass
// through. Always true.
bool match_ids(Blackboard& blackboard, std::shared_ptr<DomainFacade> const& domain,
               std::set<std::string> const& names,
               PostClusterSteps const& steps = default_post_cluster_steps());

// Runs `collection` over every sentence of `annotations`, first telling the
// document's profiler about a collection that has rules.
void match_rules_on_document(Blackboard& blackboard, RuleCollectionBase const& collection,
                             AnnotationCollection& annotations, IExecuteCandidates& executor);

using RunSentence = void (*)(Sentence* sentence, RuleCandidateCollectionBase& working,
                             IExecuteCandidates& executor);

// Calls `run` for every sentence with a new working list of the
// collection's rules (plain or priority group); a collection of another
// kind runs on no sentence.
void match_sentence(AnnotationCollection& annotations, RuleCollectionBase const& collection,
                    IExecuteCandidates& executor, RunSentence run);

// The passes over one sentence: the candidates of the working list run, and
// while they change the sentence, the candidates the change lets through
// run again, 19 passes at most. Leaves the sentence's changed flag clear.
void run_sentence(Sentence* sentence, RuleCandidateCollectionBase& working,
                  IExecuteCandidates& executor);

// Marks deleted every live concept of the document whose name the
// namespace's action lists; nothing when the domain has no action for it.
void apply_namespace_actions(std::string const& name_space, Blackboard& blackboard,
                             std::shared_ptr<DomainFacade> const& domain);

}  // namespace qor

#endif  // ZENTAK_DOMAIN_MATCH_DRIVER_H_
