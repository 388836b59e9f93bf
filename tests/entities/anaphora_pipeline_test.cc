// Anaphora resolution inside domain runs of the tiny installation's geo
// domain (support/domfix/domain_layout.h: its "anaphora" rules call
// zek::anaphora over "he", for a male Person, and over "it", for the "$tmp"
// around a City).

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "api/handles.h"
#include "document/blackboard.h"
#include "domain/domain_pipeline.h"
#include "engine/engine.h"
#include "entities/anaphora.h"
#include "foundation/options.h"
#include "support/domfix/domain_layout.h"
#include "support/scoped_env.h"
#include "support/threaded_runs.h"
#include "support/tiny_dapset.h"

namespace {

using ::testing::HasSubstr;
using qor::Annotation;
using qor::Concept;

// he 31-33, it 38-40.
constexpr char kCityText[] = "John Zorvex lives in New York. he saw it.";
// Mary would win a tie: she begins first in the sentence before "he".
constexpr char kMaryText[] = "Mary met John Zorvex. he left.";

// For each call concept, "uri[b,e)=canonical/gender" of the live concepts
// other than calls that begin where it begins, joined by " ".
std::string resolutions(qor::Blackboard const& blackboard) {
  std::string out;
  for (Annotation& sentence : *blackboard.annotations) {
    auto& members = static_cast<qor::Sentence&>(sentence).annotations;
    for (Annotation& call : members) {
      if (call.type != Annotation::kConcept ||
          static_cast<Concept&>(call).uri != "zek::anaphora") {
        continue;
      }
      for (Annotation& member : members) {
        if (member.type != Annotation::kConcept || member.begin_offset != call.begin_offset) {
          continue;
        }
        auto const& c = static_cast<Concept const&>(member);
        if (c.uri == "zek::anaphora" || c.state.test(Concept::deleted)) continue;
        out += (out.empty() ? "" : " ") + c.uri + "[" + std::to_string(c.begin_offset) + "," +
               std::to_string(c.end_offset) + ")=" + c.get_attribute("canonical") + "/" +
               c.get_attribute("gender");
      }
    }
  }
  return out;
}

Concept* concept_at(qor::Blackboard const& blackboard, std::string const& uri,
                    std::uint32_t begin) {
  for (Annotation& sentence : *blackboard.annotations) {
    for (Annotation& member : static_cast<qor::Sentence&>(sentence).annotations) {
      if (member.type == Annotation::kConcept && member.begin_offset == begin &&
          static_cast<Concept&>(member).uri == uri) {
        return static_cast<Concept*>(&member);
      }
    }
  }
  return nullptr;
}

class AnaphoraPipelineTest : public ::testing::Test {
 protected:
  std::unique_ptr<qor::Blackboard> analyse(std::string const& text) {
    auto document = std::make_unique<qor::Blackboard>(&handle_, nullptr, nullptr, 0);
    handle_.get()->generate(*document, text.data(), text.size());
    return document;
  }

  std::unique_ptr<qor::Domain> domain(char const* name) {
    return std::make_unique<qor::Domain>(engine_, name, qor::convert_string_to_api_options("{}"));
  }

  // geo.dom again as `stem`.dom, changed by `change`.
  template <typename Change>
  void geo_variant(std::string const& stem, Change change) {
    domfix::DomainLayout layout = domfix::geo_domain();
    change(layout);
    domfix::write_domain(layout, tiny_.file(stem + ".dom"));
  }

  zentak_test::ScopedEnv root_{"ZENTAK_ROOT", nullptr};
  zentak_test::ScopedEnv dapset_{"ZENTAK_DAPSET", nullptr};
  zentak_test::TinyDapset tiny_;
  std::shared_ptr<qor::Engine> engine_ = std::make_shared<qor::Engine>(tiny_.options());
  qor::api::Analyzer handle_{engine_, engine_->get_language_module("tiny"),
                             qor::convert_string_to_api_options("{}")};
  std::string const city_text_ = kCityText;
  std::string const mary_text_ = kMaryText;
};

TEST_F(AnaphoraPipelineTest, GeoResolvesItsAnaphors) {
  auto const geo = domain("geo");
  auto city = analyse(city_text_);
  geo->process(*city);
  // "it" found the "$tmp", which went with the run, and its concept with it.
  EXPECT_EQ(resolutions(*city), "Person[31,33)=John Zorvex/male");
  EXPECT_EQ(qor::anaphora::get_store(*city)->contexts.size(), 2u);

  auto mary = analyse(mary_text_);
  geo->process(*mary);
  EXPECT_EQ(resolutions(*mary), "Person[22,24)=John Zorvex/male");
}

TEST_F(AnaphoraPipelineTest, ABadScopeEndsTheRun) {
  geo_variant("geobad", [](domfix::DomainLayout& layout) {
    for (auto& rule : layout.rules) {
      if (rule.line == 5) rule = domfix::anaphora_rule(5, "he", 12, "scope=\"x:0\"");
    }
  });
  auto document = analyse(city_text_);
  ::testing::internal::CaptureStderr();
  EXPECT_THROW(domain("geobad")->process(*document), std::invalid_argument);
  EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr("Domain::process:stoi"));
}

TEST_F(AnaphoraPipelineTest, ALaterRunResolvesTheRecordedCallsAgain) {
  // The same rules, but "he" and "it" no longer encoded: no call of its own.
  geo_variant("geoquiet", [](domfix::DomainLayout& layout) {
    layout.encoder.erase(std::remove_if(layout.encoder.begin(), layout.encoder.end(),
                                        [](domfix::EncoderPath const& path) {
                                          return path.literal == "he" || path.literal == "it";
                                        }),
                         layout.encoder.end());
  });
  auto document = analyse(city_text_);
  domain("geo")->process(*document);
  Concept* const person = concept_at(*document, "Person", 31);
  ASSERT_NE(person, nullptr);
  person->state.set(Concept::deleted);
  ASSERT_EQ(resolutions(*document), "");

  // The last group of the first run ("it") had the removed "$tmp" as its
  // candidate; the second run must not reach it.
  domain("geoquiet")->process(*document);
  EXPECT_EQ(resolutions(*document), "Person[31,33)=John Zorvex/male");
  EXPECT_EQ(concept_at(*document, "Person", 31), person);
  qor::anaphora::Store const* store = qor::anaphora::get_store(*document);
  EXPECT_EQ(store->contexts.size(), 2u);
  EXPECT_TRUE(store->candidates.empty());
}

using AnaphoraPipelineThreadsTest = AnaphoraPipelineTest;

// Threads share the engine, the loaded domain and the analyzer; each
// document is one thread's.
TEST_F(AnaphoraPipelineThreadsTest, DocumentsOfManyThreadsResolveAsOneThreadDoes) {
  auto const geo = domain("geo");
  std::vector<std::string const*> const texts = {&city_text_, &mary_text_};
  auto const resolve = [&](std::size_t i) {
    auto document = analyse(*texts[i]);
    geo->process(*document);
    return resolutions(*document);
  };
  std::vector<std::string> const expected = {resolve(0), resolve(1)};
  ASSERT_NE(expected[0], expected[1]);
  zentak_test::expect_same_answers_on_threads(expected, resolve);
}

}  // namespace
