/*
 * Drives qor::match_ids over hand-built documents and checks which post-cluster steps it calls and
 * which concepts survive. rule_less builds a domain of empty, active clusters, one per namespace,
 * so only the namespace actions and the steps have any effect. Recorder supplies the three steps
 * and logs each call into a string. The namespace actions name concepts that are gone afterwards,
 * and the domain flags, a name set and the document option "anaphora" choose which steps run. A
 * loaded chain of twenty rules shows how many concepts repeated matching of a changed sentence
 * adds.
 */
#include "matching/match_driver.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "domain/concept_collector.h"
#include "domain/domain_facade.h"
#include "domain/load_domain.h"
#include "support/domfix/doc_builder.h"
#include "support/domfix/domain_layout.h"
#include "support/temp_dir.h"

namespace {

using qor::RuleCollectionBase;

// The names of the live concepts of sentence 0 but "Sentence", in order.
std::string live_concepts(domfix::DocBuilder& doc) {
  // Walks sentence 0 from head through next, so names come out in list order, separated by single
  // spaces with no trailing space.
  std::string out;
  for (qor::Annotation* a = doc.sentence(0)->annotations.head; a != nullptr; a = a->next) {
    if (a->type != qor::Annotation::kConcept) continue;
    auto* c = static_cast<qor::Concept*>(a);
    if (c->uri == "Sentence" || c->state.test(qor::Concept::deleted)) continue;
    out += (out.empty() ? "" : " ") + c->uri;
  }
  return out;
}

// A domain without rules whose clusters are the namespaces given, each the
// last (active) one of its namespace.
std::shared_ptr<qor::DomainFacade> rule_less(std::vector<std::string> const& names) {
  // Every cluster gets its name as both namespace and name, and is marked active before it goes
  // into the domain's cluster list, paired with that name.
  auto domain = std::make_shared<qor::DomainFacade>("d");
  for (std::string const& name : names) {
    RuleCollectionBase cluster(name, name, qor::kPlainCollection);
    cluster.active = true;
    domain->clusters.emplace_back(name, cluster);
  }
  return domain;
}

// Steps that record their calls, with the live concepts of the document
// when fix_entities runs.
struct Recorder {
  // The lambdas capture this, so the Recorder must outlive the steps it hands out. They are given
  // in the order anaphora, instances, entities, yet the recorded calls show match_ids running them
  // as entities, instances, anaphora.
  qor::PostClusterSteps steps() {
    return {[this](qor::Blackboard*) { calls += "anaphora "; },
            [this](qor::Blackboard*) { calls += "instances "; },
            [this](qor::AnnotationCollection const&) {
              // doc must point at the document being matched, because the entities step reads its
              // live concepts at the moment it runs.
              calls += "entities(" + live_concepts(*doc) + ") ";
            }};
  }

  domfix::DocBuilder* doc;
  std::string calls;
};

TEST(MatchDriverTest, ARuleLessDomainStillRunsTheStepsOfItsNamespaces) {
  auto domain = rule_less({"grammar", "entities", "instances", "anaphora", "unnamed"});
  domain->flags = qor::DomainFacade::kAnaphora | qor::DomainFacade::kInstances;
  domain->namespace_actions["grammar"].concept_names = {"City"};
  domain->namespace_actions["entities"].concept_names = {"Tmp"};
  domain->namespace_actions["last"].concept_names = {"Person"};
  domfix::DocBuilder doc("John lives in Paris");
  doc.concept("Person", 0, 0);
  doc.concept("Tmp", 1, 1);
  doc.concept("City", 3, 3);
  Recorder recorder{&doc, ""};

  // Both flags are set, so the instances and anaphora steps run. The actions of "grammar",
  // "entities" and "last" together leave no live concept, and match_ids reports true.
  EXPECT_TRUE(qor::match_ids(doc.blackboard(), domain, {}, recorder.steps()));
  // City is gone before the entities step, Tmp with it; Person at the end.
  EXPECT_EQ(recorder.calls, "entities(Person) instances anaphora ");
  EXPECT_EQ(live_concepts(doc), "");

  // A name set runs only its namespaces.
  domfix::DocBuilder other("John");
  Recorder only_entities{&other, ""};
  // Only "entities" is named, so its step runs once on a document without concepts, and neither
  // flagged step is called.
  qor::match_ids(other.blackboard(), domain, {"entities"}, only_entities.steps());
  EXPECT_EQ(only_entities.calls, "entities() ");
}

TEST(MatchDriverTest, StepsFollowTheDomainFlagsAndTheAnaphoraOption) {
  auto domain = rule_less({"instances", "anaphora"});
  domain->namespace_actions["anaphora"].concept_names = {"Pron"};
  // With flags 0 no step runs. With both flags, the option {"anaphora":"false"} drops only the
  // anaphora step, and Pron is removed by the anaphora action in each case.
  struct Case {
    std::uint64_t flags;
    char const* options;
    char const* calls;
  } const cases[] = {
      {0, "{}", ""},
      {qor::DomainFacade::kInstances | qor::DomainFacade::kAnaphora, "{}", "instances anaphora "},
      {qor::DomainFacade::kInstances | qor::DomainFacade::kAnaphora, R"({"anaphora":"false"})",
       "instances "},
  };
  for (Case const& c : cases) {
    domain->flags = c.flags;
    // The second argument gives the document's options as JSON text.
    domfix::DocBuilder doc("it rains", c.options);
    doc.concept("Pron", 0, 0);
    Recorder recorder{&doc, ""};
    qor::match_ids(doc.blackboard(), domain, {}, recorder.steps());
    EXPECT_EQ(recorder.calls, c.calls) << c.options;
    EXPECT_EQ(live_concepts(doc), "") << "the anaphora actions run in every case";
  }
}

TEST(MatchDriverTest, AChangedSentenceIsMatchedAgainNineteenTimesAtMost) {
  zentak_test::TempDir dir;
  // rule_chain(20) writes a domain of twenty rules. The expected result below holds only C1 to
  // C19.
  domfix::write_domain(domfix::rule_chain(20), dir.file("chain.dom"));
  auto domain = std::make_shared<qor::DomainFacade>("chain");
  ASSERT_TRUE(qor::load_domain(*domain, {dir.path().string()}, dir.file("chain.dom")));

  domfix::DocBuilder doc("a b");
  doc.token_id(0, 1);
  // The domain is made current on the blackboard before matching; the second document does the
  // same.
  doc.blackboard().set_current_domain(domain);
  qor::match_ids(doc.blackboard(), domain, {});
  std::string expected = "C1";
  // Builds "C19 C18 ... C2 C1", the list order of the concepts. Twenty rules yield nineteen
  // concepts here, and the changed flag is clear afterwards.
  for (int k = 2; k <= 19; ++k) expected = "C" + std::to_string(k) + " " + expected;
  EXPECT_EQ(live_concepts(doc), expected);
  EXPECT_FALSE(doc.sentence(0)->changed);

  // One collection with a given inserter: the same passes.
  domfix::DocBuilder again("a");
  again.token_id(0, 1);
  again.blackboard().set_current_domain(domain);
  // This overload takes the first cluster and the blackboard's collector as inserter instead of a
  // name set, and must reach the same nineteen concepts.
  qor::match_ids(again.blackboard(), domain, domain->clusters.front().second,
                 *again.blackboard().collector);
  EXPECT_EQ(live_concepts(again), expected);
}

}  // namespace
