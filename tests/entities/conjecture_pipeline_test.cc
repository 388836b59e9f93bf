// Conjecture as a domain run drives it: the tiny installation's firms
// domain, whose "conjecture" rule tags the token after "company" as a
// Company with sector="tech", over documents of the "tiny" analyzer.

#include <memory>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "api/handles.h"
#include "document/blackboard.h"
#include "domain/domain_pipeline.h"
#include "domain/profiler.h"
#include "engine/engine.h"
#include "entities/conjecture.h"
#include "foundation/options.h"
#include "support/domfix/domain_layout.h"
#include "support/scoped_env.h"
#include "support/tiny_dapset.h"

namespace {

using qor::Annotation;
using qor::Concept;

// Zorvex follows "company" at offset 10 in the first sentence and returns at 38 to 44 in the
// third, with the sentence "It rains." between them.
constexpr char kZorvexText[] = "A company Zorvex grew. It rains. Then Zorvex rose.";

// Finds the first concept with this uri that starts at begin and is not marked deleted, scanning
// each sentence's members in order; the end offset is not compared, and nullptr means no live
// match.
Concept* live_concept_at(qor::Blackboard const& blackboard, std::string const& uri,
                    std::uint32_t begin) {
  for (Annotation& sentence : *blackboard.annotations) {
    for (Annotation& member : static_cast<qor::Sentence&>(sentence).annotations) {
      if (member.type != Annotation::kConcept || member.begin_offset != begin) continue;
      auto* c = static_cast<Concept*>(&member);
      if (c->uri == uri && !c->state.test(Concept::deleted)) return c;
    }
  }
  return nullptr;
}

class ConjecturePipelineTest : public ::testing::Test {
 protected:
  // `kZorvexText` analysed with the document `options`; the fixture keeps it.
  qor::Blackboard& analyse(char const* options = "{}") {
    // Each call replaces document_, so a reference returned by an earlier call to analyse no
    // longer refers to a live document.
    document_ = std::make_unique<qor::Blackboard>(
        &handle_, qor::convert_string_to_api_options(options), nullptr, 0);
    // sizeof counts the terminating NUL, so one is subtracted to pass only the 50 text characters.
    handle_.get()->generate(*document_, kZorvexText, sizeof kZorvexText - 1);
    return *document_;
  }

  // The name selects the domain the engine loads, such as "firms" or the "firms_bad" file written
  // by the second test; each call builds a new Domain on the shared engine.
  std::unique_ptr<qor::Domain> domain(char const* name) {
    return std::make_unique<qor::Domain>(engine_, name, qor::convert_string_to_api_options("{}"));
  }

  // Members are built in declaration order: the two environment guards, then the tiny installation
  // whose options the engine reads, then engine_, then the analyzer that uses engine_; moving
  // handle_ above engine_ would read an engine that does not exist yet.
  zentak_test::ScopedEnv root_{"ZENTAK_ROOT", nullptr};
  zentak_test::ScopedEnv dapset_{"ZENTAK_DAPSET", nullptr};
  zentak_test::TinyDapset tiny_;
  std::shared_ptr<qor::Engine> engine_ = std::make_shared<qor::Engine>(tiny_.options());
  qor::api::Analyzer handle_{engine_, engine_->get_language_module("tiny"),
                             qor::convert_string_to_api_options("{}")};
  std::unique_ptr<qor::Blackboard> document_;
};

TEST_F(ConjecturePipelineTest, ALearntNameIsFoundInALaterSentence) {
  // The profiler option gives the document a profiler, whose report is read at the end of the
  // test.
  qor::Blackboard& document = analyse(R"({"profiler":"true"})");
  domain("firms")->process(document);

  // Offset 10 is the occurrence the domain rule tagged; 38 can only be tagged by looking up the
  // learnt entry.
  Concept const* tagged = live_concept_at(document, "Company", 10);
  Concept const* found = live_concept_at(document, "Company", 38);
  ASSERT_NE(tagged, nullptr);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->end_offset, 44u);
  EXPECT_EQ(found->get_attribute("sector"), "tech");
  // Read through the store the learnt entry shares, not copied.
  EXPECT_FALSE(found->attributes.attributes.has_attribute("sector"));
  ASSERT_NE(document.conjecture_collector, nullptr);
  auto const& entries =
      static_cast<qor::conjecture::Conjector&>(*document.conjecture_collector).entries();
  // The learnt entry is keyed by the covered text, so this lookup checks that exactly one entry
  // exists for "Zorvex".
  ASSERT_EQ(entries.count("Zorvex"), 1u);
  EXPECT_EQ(found->attributes.shared_attributes,
            entries.at("Zorvex")->attributes.shared_attributes);

  // The profile names the rule of each: the domain's conjecture rule, and
  // "conjecture" for both occurrences of the learnt entry (the tagged one
  // is updated).
  ASSERT_NE(document.profiler, nullptr);
  // The report is JSON text; under rules, files is keyed by rule file name, and each location
  // lists hits per URI with a count.
  nlohmann::json const files =
      nlohmann::json::parse(document.profiler->report())["profile"]["rules"]["files"];
  ASSERT_TRUE(files.contains("conjecture")) << files;
  // A count of 2 covers the occurrence at 38 and the tagged one at 10, which conjecture updates.
  EXPECT_EQ(files["conjecture"]["locations"][0]["hits"], (nlohmann::json{{"Company", {{"cnt", 2}}}}));
  ASSERT_TRUE(files.contains("firms.zek")) << files;
  // The domain's own rule file accounts for only the single tag at 10.
  EXPECT_EQ(files["firms.zek"]["locations"][0]["hits"], (nlohmann::json{{"Company", {{"cnt", 1}}}}));
}

TEST_F(ConjecturePipelineTest, ABadReplacementEndsTheRunAndKeepsWhatWasLearnt) {
  domfix::DomainLayout layout = domfix::firms_domain();
  // Only the first rule's network is replaced; its final arc sets a _replace whose pattern has an
  // unbalanced "(", which makes learning throw after the entry is stored.
  layout.rules.front().network =
      "0 1 tk:1\n1 2 cap:1\n2 3 any\n3 4 capend:1\n4 5 sym:@_replace=\"/(/i/\"\nfinal 5";
  // Written into the tiny installation under a new name so that domain("firms_bad") loads it while
  // "firms" stays unchanged.
  domfix::write_domain(layout, tiny_.file("firms_bad.dom"));
  qor::Blackboard& document = analyse();
  auto const bad = domain("firms_bad");
  ::testing::internal::CaptureStderr();
  EXPECT_ANY_THROW(bad->process(document));
  EXPECT_THAT(::testing::internal::GetCapturedStderr(), ::testing::HasSubstr("Domain::process:"));
  ASSERT_NE(document.conjecture_collector, nullptr);
  EXPECT_EQ(static_cast<qor::conjecture::Conjector&>(*document.conjecture_collector)
                .entries()
                .count("Zorvex"),
            1u);
  // The run stopped before any occurrence was looked up, so the later Zorvex at 38 stays untagged
  // even though its entry exists.
  EXPECT_EQ(live_concept_at(document, "Company", 38), nullptr);
}

}  // namespace
