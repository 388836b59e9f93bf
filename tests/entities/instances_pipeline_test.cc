// The instance pass as a domain run drives it: the tiny installation's
// people domain ({"instances":true}) over documents of the "tiny" analyzer,
// whose long-term store asks the test plugin.

#include <deque>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "api/handles.h"
#include "api/results_json.h"
#include "document/blackboard.h"
#include "domain/domain_pipeline.h"
#include "engine/engine.h"
#include "foundation/options.h"
#include "support/domfix/domain_layout.h"
#include "support/scoped_env.h"
#include "support/threaded_runs.h"
#include "support/test_engine.h"
#include "support/tiny_dapset.h"

namespace {

using qor::Annotation;
using qor::Concept;

// Every live concept but the sentences, in text order, as
// "Uri[b,e)#lid:key", where #lid and :key are written only when present.
std::string instances(qor::Blackboard const& blackboard) {
  std::string out;
  for (Annotation& sentence : *blackboard.annotations) {
    for (Annotation& member : static_cast<qor::Sentence&>(sentence).annotations) {
      if (member.type != Annotation::kConcept) continue;
      auto const& c = static_cast<Concept const&>(member);
      if (c.state.test(Concept::deleted) || c.uri == "Sentence") continue;
      out += (out.empty() ? "" : " ") + c.uri + "[" + std::to_string(c.begin_offset) + "," +
             std::to_string(c.end_offset) + ")";
      if (c.lid) out += "#" + std::to_string(*c.lid);
      if (c.did) out += ":" + *c.did;
    }
  }
  return out;
}

// The Person concept over [begin, end).
Concept const* person_at(qor::Blackboard const& blackboard, std::uint32_t begin,
                         std::uint32_t end) {
  for (Annotation& sentence : *blackboard.annotations) {
    for (Annotation& member : static_cast<qor::Sentence&>(sentence).annotations) {
      if (member.type != Annotation::kConcept) continue;
      auto const& c = static_cast<Concept const&>(member);
      if (c.uri == "Person" && c.begin_offset == begin && c.end_offset == end) return &c;
    }
  }
  return nullptr;
}

class InstancesPipelineTest : public ::testing::Test {
 protected:
  InstancesPipelineTest() { engine_->get_plugins()->plugins["python"] = plugin_; }

  // The analyzer whose long-term store the plugin module "inst" serves.
  std::shared_ptr<qor::api::Analyzer> analyzer() {
    return std::make_shared<qor::api::Analyzer>(
        engine_, engine_->get_language_module("tiny"),
        qor::convert_string_to_api_options(R"({"instance_module":"::python::inst"})"));
  }

  std::shared_ptr<qor::Domain> people() {
    return std::make_shared<qor::Domain>(engine_, "people",
                                         qor::convert_string_to_api_options("{}"));
  }

  // The instances and the results JSON of `text` run through `domain`.
  static std::string run(qor::api::Analyzer& handle, qor::Domain const& domain,
                         std::string const& text) {
    qor::Blackboard document(&handle, nullptr, nullptr, 0);
    handle.get()->generate(document, text.data(), text.size());
    domain.process(document);
    std::ostringstream json;
    qor::stream_json_api_format(document, json);
    return instances(document) + "\n" + json.str();
  }

  zentak_test::ScopedEnv root_{"ZENTAK_ROOT", nullptr};
  zentak_test::ScopedEnv dapset_{"ZENTAK_DAPSET", nullptr};
  zentak_test::TinyDapset tiny_;
  std::shared_ptr<qor::Engine> engine_ = std::make_shared<qor::Engine>(tiny_.options());
  std::shared_ptr<zentak_test::TestPlugin> plugin_ = std::make_shared<zentak_test::TestPlugin>();
};

TEST_F(InstancesPipelineTest, DomainWithInstancesLinksTheMentionsOfOnePerson) {
  auto const handle = analyzer();
  auto const domain = people();
  std::string const text = "Smith met John Smith. Mary Smith saw John Smith and Smith.";
  qor::Blackboard document(handle.get(), nullptr, nullptr, 0);
  handle->get()->generate(document, text.data(), text.size());
  domain->process(document);

  // Smith waits for the full name; Mary Smith is someone else. The
  // long-term store is asked with the canonical text a mention has by then:
  // the last Smith has joined John Smith already. (The Smith rule does not
  // match inside a full name: the collector refuses a Person inside one.)
  EXPECT_EQ(instances(document),
            "FamilyName[0,5) Person[0,5)#1:k:Smith PersonFam[0,5) "
            "Person[10,20)#1:k:John Smith PersonGiv[10,14) PersonFam[15,20) FamilyName[15,20) "
            "Person[22,32)#2:k:Mary Smith PersonGiv[22,26) PersonFam[27,32) FamilyName[27,32) "
            "Person[37,47)#1:k:John Smith PersonGiv[37,41) PersonFam[42,47) FamilyName[42,47) "
            "FamilyName[52,57) Person[52,57)#1:k:John Smith PersonFam[52,57)");
  Concept const* waiting = person_at(document, 0, 5);
  Concept const* mary = person_at(document, 22, 32);
  Concept const* last = person_at(document, 52, 57);
  for (Concept const* c : {waiting, mary, last}) ASSERT_NE(c, nullptr);
  EXPECT_EQ(waiting->get_attribute("canonical"), "John Smith");
  EXPECT_EQ(last->get_attribute("given"), "John");
  EXPECT_EQ(mary->get_attribute("canonical"), "Mary Smith");

  // The results writer adds the instance's attributes to every mention.
  std::ostringstream out;
  qor::stream_json_api_format(document, out);
  nlohmann::json const results = nlohmann::json::parse(out.str());
  int persons = 0;
  for (auto const& sentence : results["sentences"]) {
    for (auto const& member : sentence[3]) {
      if (member[0] != 2 || member[3] != "Person") continue;
      ++persons;
      std::string const expected = member[1] == 22 ? "Mary Smith" : "John Smith";
      EXPECT_EQ(member[4]["canonical"], nlohmann::json::array({expected})) << member;
    }
  }
  EXPECT_EQ(persons, 5);
}

TEST_F(InstancesPipelineTest, WithoutTheDomainFlagThereIsNoPass) {
  domfix::DomainLayout layout = domfix::people_domain();
  layout.dom_info = R"({"instances":false})";
  domfix::write_domain(layout, tiny_.file("people_off.dom"));
  auto const handle = analyzer();
  qor::Domain const domain(engine_, "people_off", qor::convert_string_to_api_options("{}"));
  std::string const text = "John Smith met Smith.";
  qor::Blackboard document(handle.get(), nullptr, nullptr, 0);
  handle->get()->generate(document, text.data(), text.size());
  domain.process(document);
  EXPECT_NE(person_at(document, 0, 10), nullptr);
  EXPECT_EQ(instances(document).find('#'), std::string::npos) << instances(document);
  EXPECT_TRUE(plugin_->triggers.empty());
}

using InstancesPipelineThreadsTest = InstancesPipelineTest;

// One analyzer (one long-term store) and one domain serve documents on
// eight threads; each document's instances are those of a run on its own.
TEST_F(InstancesPipelineThreadsTest, DocumentsOnManyThreadsGetTheInstancesOfASingleRun) {
  std::vector<std::string> const texts = {
      "John Smith met Smith.",
      "Smith met John Smith. Mary Smith saw John Smith and Smith.",
      "Mary Smith saw Smith.\nJohn Smith left.",
      "Nobody came.",
  };
  auto const handle = analyzer();
  auto const domain = people();
  std::vector<std::string> expected;
  for (std::string const& text : texts) expected.push_back(run(*handle, *domain, text));
  ASSERT_NE(expected[1].find("#2"), std::string::npos) << expected[1];

  zentak_test::expect_same_answers_on_threads(
      expected, [&](std::size_t i) { return run(*handle, *domain, texts[i]); });
}

}  // namespace
