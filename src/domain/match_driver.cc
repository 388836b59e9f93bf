/*
 * Runs a domain's rule clusters over the document, sentence by sentence, and applies the steps
 * that follow particular clusters. match_ids walks domain->clusters in order and matches each one
 * through match_rules_on_document. For active clusters it then runs anaphora, instances, namespace
 * deletions and entity fix-up, and a final "last" action follows all clusters. match_sentence
 * feeds each sentence to run_sentence, which repeats matching until a pass leaves the sentence
 * unchanged or the pass limit is reached.
 */
#include "domain/match_driver.h"

#include <iostream>

#include "document/add_concept.h"
#include "document/blackboard.h"
#include "domain/domain_facade.h"
#include "entities/anaphora.h"
#include "entities/entity_fixup.h"
#include "entities/instances.h"
#include "foundation/profiler_interface.h"

namespace qor {
namespace {

// 19, not 20: the first pass included.
constexpr int kMaxPasses = 19;

// These cluster ids choose which post step follows a cluster in match_ids.
constexpr int kEntitiesCluster = 3;
constexpr int kInstancesCluster = 4;
constexpr int kAnaphoraCluster = 5;

void print_pairs(int count) {
  for (int i = 0; i < count; ++i) std::cout << " -";
}

// Only concepts whose uri is listed get marked; they stay in the list, and already deleted ones
// are left as they are.
void mark_deleted(Annotation* annotation, std::set<std::string> const& names) {
  if (annotation->type != Annotation::kConcept) return;
  auto* concept = static_cast<Concept*>(annotation);
  if (!concept->state.test(Concept::deleted) && names.count(concept->uri) != 0) {
    concept->state.set(Concept::deleted);
  }
}

}  // namespace

PostClusterSteps const& default_post_cluster_steps() {
  // The steps are built once and shared; match_ids calls each at its fixed place.
  static PostClusterSteps const steps{&anaphora::apply, &instances::apply, &fix_entities};
  return steps;
}

// Matches one collection with the caller's inserter and runs no post steps or namespace actions.
bool match_ids(Blackboard& blackboard, std::shared_ptr<DomainFacade> const& domain,
               RuleCollectionBase const& collection, IAddConcept& inserter) {
  if (blackboard.dbg["insertion"]) {
    std::cout << "Cluster: " << collection.name << ":" << collection.collection_name << "\n";
    print_pairs(37);
    std::cout << " \n";
  }
  // A new matcher is made per call, bound to the given inserter rather than to the blackboard's
  // collector.
  auto executor = create_matcher(blackboard, domain, inserter);
  match_rules_on_document(blackboard, collection, *blackboard.annotations, *executor);
  return true;
}

bool match_ids(Blackboard& blackboard, std::shared_ptr<DomainFacade> const& domain,
               std::set<std::string> const& names, PostClusterSteps const& steps) {
  bool const insertion = blackboard.dbg["insertion"];
  AnnotationCollection& annotations = *blackboard.annotations;
  auto executor = create_matcher(blackboard, domain, *blackboard.collector);
  // Anaphora needs both the domain flag and the option, which defaults to true when unset.
  bool const anaphora_on = (domain->flags & DomainFacade::kAnaphora) != 0 &&
                           blackboard.options_anywhere->get_bool("anaphora", true);
  for (auto const& [key, collection] : domain->clusters) {
    // The header prints even for clusters that the name filter then skips.
    if (insertion) {
      std::cout << "Cluster: " << domain->name() << ":" << key << ":" << collection.name << "\n";
      print_pairs(27);
      std::cout << "\n";
    }
    // An empty name set runs every cluster; otherwise only the listed keys run.
    if (!names.empty() && names.count(key) == 0) continue;
    match_rules_on_document(blackboard, collection, annotations, *executor);
    // An inactive cluster is matched but gets no post step and no namespace action.
    if (!collection.active) continue;
    if (collection.cluster_id == kAnaphoraCluster) {
      if (anaphora_on) steps.anaphora(&blackboard);
    } else if (collection.cluster_id == kInstancesCluster) {
      if ((domain->flags & DomainFacade::kInstances) != 0) steps.instances(&blackboard);
    }
    // Namespace deletions run after anaphora or instances and before entity fix-up.
    apply_namespace_actions(collection.name, blackboard, domain);
    if (collection.cluster_id == kEntitiesCluster) steps.fix_entities(annotations);
  }
  // The "last" action runs even when the filter skipped every cluster.
  apply_namespace_actions("last", blackboard, domain);
  return true;
}

void match_rules_on_document(Blackboard& blackboard, RuleCollectionBase const& collection,
                             AnnotationCollection& annotations, IExecuteCandidates& executor) {
  // The profiler is set up only for non-empty collections, yet matching runs regardless.
  if (blackboard.profiler != nullptr && !collection.rules.empty()) {
    blackboard.profiler->init(blackboard.current_domain.get(), collection);
  }
  match_sentence(annotations, collection, executor, &run_sentence);
}

void match_sentence(AnnotationCollection& annotations, RuleCollectionBase const& collection,
                    IExecuteCandidates& executor, RunSentence run) {
  // One working list serves every sentence in turn, new for each.
  RuleCandidateCollection plain;
  PriorityGroupRuleCandidateCollection group;
  for (Annotation* node = annotations.head; node != nullptr; node = node->next) {
    if (node->type != Annotation::kSentence) continue;
    auto* sentence = static_cast<Sentence*>(node);
    // A collection of any other kind matches nothing.
    if (collection.kind == kPlainCollection) {
      plain.restart(collection);
      run(sentence, plain, executor);
    } else if (collection.kind == kPriorityGroup) {
      group.restart(collection);
      run(sentence, group, executor);
    }
  }
}

void run_sentence(Sentence* sentence, RuleCandidateCollectionBase& working,
                  IExecuteCandidates& executor) {
  // There are at most 19 passes; a sentence still changing on the 19th stops there, with its
  // changed flag cleared as after every pass.
  for (int passes_left = kMaxPasses; passes_left > 0; --passes_left) {
    // Candidates are fetched anew each pass from the sentence's current state.
    RuleCandidateCollectionBase candidates = working.get_candidates(sentence);
    executor(candidates, sentence->annotations);
    // A pass that leaves changed false ends the loop.
    if (!sentence->changed) return;
    sentence->changed = false;
  }
}

void apply_namespace_actions(std::string const& name_space, Blackboard& blackboard,
                             std::shared_ptr<DomainFacade> const& domain) {
  auto const action = domain->namespace_actions.find(name_space);
  if (action == domain->namespace_actions.end()) return;
  std::set<std::string> const& names = action->second.concept_names;
  // Top-level annotations and the direct members of each sentence are visited; nothing deeper is.
  if (names.empty() || blackboard.annotations == nullptr) return;
  for (Annotation* node = blackboard.annotations->head; node != nullptr; node = node->next) {
    if (node->type == Annotation::kSentence) {
      for (Annotation* member = static_cast<Sentence*>(node)->annotations.head;
           member != nullptr; member = member->next) {
        mark_deleted(member, names);
      }
    } else {
      mark_deleted(node, names);
    }
  }
}

}  // namespace qor
