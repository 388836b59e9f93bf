/*
 * Runs domain pipelines end to end on text analysed by the tiny installation. It checks the
 * concepts left behind, their export and deleted marks, and which domain files were recorded as
 * done. The fixture keeps an engine with a test plugin registered as "python", builds analyzers
 * and documents on demand, and writes domain variants beside the stock ones. Later tests cover
 * per-document options, debug output, conjecture rules, profiling, a plugin failure, construction
 * errors, one pipeline shared across threads, and an engine whose domain list lacks the requested
 * name.
 */
#include "domain/domain_pipeline.h"

#include <deque>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "api/handles.h"
#include "document/blackboard.h"
#include "domain/concept_collector.h"
#include "domain/domain_facade.h"
#include "domain/profiler.h"
#include "engine/engine.h"
#include "foundation/options.h"
#include "support/domfix/domain_layout.h"
#include "support/error_text.h"
#include "support/scoped_env.h"
#include "support/test_engine.h"
#include "support/tiny_dapset.h"
#include "zentak/exception.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using qor::Annotation;
using qor::Concept;

// Offsets used below: John Zorvex is [0,11), lives [12,17), New York [21,29), and the whole
// sentence [0,30).
constexpr char kText[] = "John Zorvex lives in New York.";

// The concepts of every sentence as "Name[b,e)", then "*" when exported, "~"
// when deleted and "<P" naming the first parent.
std::string concepts(qor::Blackboard const& blackboard) {
  std::string out;
  for (Annotation& sentence : *blackboard.annotations) {
    for (Annotation& member : static_cast<qor::Sentence&>(sentence).annotations) {
      if (member.type != Annotation::kConcept) continue;
      auto const& c = static_cast<Concept const&>(member);
      out += (out.empty() ? "" : " ") + c.uri + "[" + std::to_string(c.begin_offset) + "," +
             std::to_string(c.end_offset) + ")" + (c.state.test(Concept::import) ? "*" : "") +
             (c.state.test(Concept::deleted) ? "~" : "");
      // Only the first parent is shown.
      if (c.parents && !c.parents->empty()) out += "<" + c.parents->front()->uri;
    }
  }
  return out;
}

// Counts every member, tokens included, so any insertion or removal changes the count.
std::size_t member_count(qor::Blackboard const& blackboard) {
  std::size_t count = 0;
  for (Annotation& sentence : *blackboard.annotations) {
    for (Annotation& member : static_cast<qor::Sentence&>(sentence).annotations) {
      // Silences the unused loop variable.
      static_cast<void>(member);
      ++count;
    }
  }
  return count;
}

// Returns the first match in document order across sentences, or nullptr when there is none.
Concept* find_concept(qor::Blackboard const& blackboard, std::string const& uri) {
  for (Annotation& sentence : *blackboard.annotations) {
    for (Annotation& member : static_cast<qor::Sentence&>(sentence).annotations) {
      if (member.type == Annotation::kConcept && static_cast<Concept&>(member).uri == uri) {
        return static_cast<Concept*>(&member);
      }
    }
  }
  return nullptr;
}

// Runs the same search over tokens, matched on their literal text.
qor::Token* find_token(qor::Blackboard const& blackboard, std::string const& literal) {
  for (Annotation& sentence : *blackboard.annotations) {
    for (Annotation& member : static_cast<qor::Sentence&>(sentence).annotations) {
      if (member.type != Annotation::kToken) continue;
      auto* token = static_cast<qor::Token*>(&member);
      if (token->literal == literal) return token;
    }
  }
  return nullptr;
}

// The tiny installation (its geo and pipe_* domains in the resource folder)
// with the test plugin as "python".
class DomainPipelineTest : public ::testing::Test {
 protected:
  // Domains that call into "python" reach plugin_, which records the triggers it receives.
  DomainPipelineTest() { engine_->get_plugins()->plugins["python"] = plugin_; }

  // geo.dom again as `stem`.dom with the information `dom_info`.
  void geo_variant(std::string const& stem, std::string const& dom_info) {
    domfix::DomainLayout layout = domfix::geo_domain();
    layout.dom_info = dom_info;
    // The file is written into the installation folder, so the engine finds it by its stem.
    domfix::write_domain(layout, tiny_.file(stem + ".dom"));
  }

  // `text` analysed by the "tiny" analyzer with the analyzer `options`; the
  // fixture keeps text, analyzer and document.
  qor::Blackboard& analyse(std::string const& text, char const* options = "{}") {
    // Deques keep earlier elements in place on push_back, so returned documents, and the text
    // buffers they were generated from, stay valid across later calls.
    texts_.push_back(text);
    handles_.push_back(std::make_unique<qor::api::Analyzer>(
        engine_, engine_->get_language_module("tiny"),
        qor::convert_string_to_api_options(options)));
    documents_.push_back(
        std::make_unique<qor::Blackboard>(handles_.back().get(), nullptr, nullptr, 0));
    qor::Blackboard& blackboard = *documents_.back();
    handles_.back()->get()->generate(blackboard, texts_.back().data(), texts_.back().size());
    return blackboard;
  }

  // Builds a new pipeline object on each call; as the ExportMarks cases show, its options affect
  // only that object.
  std::unique_ptr<qor::Domain> domain(char const* name, char const* options = "{}") {
    return std::make_unique<qor::Domain>(engine_, name,
                                         qor::convert_string_to_api_options(options));
  }

  // These are declared before tiny_ and engine_, so both variables are set before the engine is
  // built from tiny_.options().
  zentak_test::ScopedEnv root_{"ZENTAK_ROOT", nullptr};
  zentak_test::ScopedEnv dapset_{"ZENTAK_DAPSET", nullptr};
  zentak_test::TinyDapset tiny_;
  std::shared_ptr<qor::Engine> engine_ = std::make_shared<qor::Engine>(tiny_.options());
  std::shared_ptr<zentak_test::TestPlugin> plugin_ = std::make_shared<zentak_test::TestPlugin>();
  std::deque<std::string> texts_;
  std::deque<std::unique_ptr<qor::api::Analyzer>> handles_;
  std::deque<std::unique_ptr<qor::Blackboard>> documents_;
};

TEST_F(DomainPipelineTest, GeoOnAnAnalysedSentence) {
  qor::Blackboard& document = analyse(kText);
  auto const geo = domain("geo");
  geo->process(document);

  // $tmp is gone, and City no longer names it as its parent.
  EXPECT_EQ(concepts(document), "Sentence[0,30)* Person[0,11)* City[21,29)*");
  Concept* const city = find_concept(document, "City");
  ASSERT_NE(city, nullptr);
  // The rule also set an attribute on City.
  EXPECT_EQ(city->get_attribute("kind"), "city");
  // The entities cluster was followed by the fix-up of the guess inside the
  // Person.
  qor::Token const* const zorvex = find_token(document, "Zorvex");
  ASSERT_NE(zorvex, nullptr);
  ASSERT_FALSE(zorvex->morph_data.empty());
  EXPECT_EQ(zorvex->morph_data.front().stem, "Zorvex");
  EXPECT_EQ(zorvex->morph_data.front().pos, "Prop-Std");
  EXPECT_TRUE(zorvex->morph_data.front().features.empty());

  // Again: no rule runs, only the marks come back, and the cached JSON goes.
  std::size_t const members = member_count(document);
  // Cleared here so that the second run has to restore it.
  city->state.reset(Concept::import);
  // Filled so that the second run can be seen to empty it.
  document.json_buffer = "{}";
  geo->process(document);
  EXPECT_EQ(concepts(document), "Sentence[0,30)* Person[0,11)* City[21,29)*");
  // An equal count shows the second run inserted and removed nothing.
  EXPECT_EQ(member_count(document), members);
  EXPECT_EQ(document.json_buffer, "");

  nlohmann::json const info = nlohmann::json::parse(geo->info());
  std::string const path = info["dom"]["dom_filename"];
  EXPECT_EQ(path, tiny_.file("geo.dom"));
  // Only geo ran, so run_order holds just its path, the same one recorded in domains_done.
  EXPECT_EQ(info["dom"]["run_order"], nlohmann::json::array({path}));
  EXPECT_EQ(document.domains_done, std::set<std::string>{path});
}

TEST_F(DomainPipelineTest, ExportMarks) {
  geo_variant("geoall", R"({"concepts":".*"})");
  geo_variant("geolist", R"({"concepts":"Person,City"})");
  geo_variant("geoarray", R"({"concepts":["City"]})");
  struct Case {
    char const* domain;
    char const* options;
    char const* concepts;
  } const cases[] = {
      {"geo", "{}", "Sentence[0,30)* Person[0,11)* Other[12,17) City[21,29)*"},
      {"geo", R"({"annotation_filter":".*"})",
       "Sentence[0,30)* Person[0,11)* Other[12,17)* City[21,29)*"},
      {"geoall", "{}", "Sentence[0,30)* Person[0,11)* Other[12,17)* City[21,29)*"},
      {"geo", R"({"annotation_filter":"City"})",
       "Sentence[0,30)* Person[0,11) Other[12,17) City[21,29)*"},
      // The option left the cached domain as it was.
      {"geo", "{}", "Sentence[0,30)* Person[0,11)* Other[12,17) City[21,29)*"},
      {"geo", R"({"annotation_filter":"Other|Pers.*"})",
       "Sentence[0,30)* Person[0,11)* Other[12,17)* City[21,29)"},
      {"geolist", "{}", "Sentence[0,30)* Person[0,11)* Other[12,17) City[21,29)*"},
      {"geoarray", "{}", "Sentence[0,30)* Person[0,11) Other[12,17) City[21,29)*"},
  };
  for (Case const& c : cases) {
    qor::Blackboard& document = analyse(kText);
    qor::Token* const lives = find_token(document, "lives");
    ASSERT_NE(lives, nullptr);
    (*document.collector)(lives, lives->next, "Other", "", nullptr, "test");
    // A new Domain is built each round, over the engine's cached domain file.
    domain(c.domain, c.options)->process(document);
    EXPECT_EQ(concepts(document), c.concepts) << c.domain << " " << c.options;
  }
}

TEST_F(DomainPipelineTest, ADomainFileRunsOncePerDocument) {
  qor::Blackboard& document = analyse("New York Zorvex", R"({"dbg":"print_annotations"})");
  ::testing::internal::CaptureStdout();
  // pipe_y runs pipe_x first, so its output starts with pipe_x's header.
  domain("pipe_y")->process(document);
  std::string const first = ::testing::internal::GetCapturedStdout();
  ::testing::internal::CaptureStdout();
  // pipe_x is already in domains_done, so this run neither repeats nor prints it.
  domain("pipe_z")->process(document);
  std::string const second = ::testing::internal::GetCapturedStdout();

  // X is a capture of neither pipeline's main domain: not exported.
  EXPECT_EQ(concepts(document), "Sentence[0,15)* X[0,3) Y[4,8)* Z[9,15)*");
  // Each header is "Domain: " followed by the file path, then a line of 58 dashes between
  // newlines.
  std::string const dashes = "\n" + std::string(58, '-') + "\n";
  std::string const x = tiny_.file("pipe_x.dom");
  // Each file's run is followed by its header and the dump.
  EXPECT_EQ(first.find("Domain: " + x + dashes), 0u) << first;
  EXPECT_THAT(first, HasSubstr("Domain: " + engine_->get_domain_filename("pipe_y") + dashes));
  EXPECT_THAT(second, Not(HasSubstr(x)));
  EXPECT_EQ(second.find("Domain: " + engine_->get_domain_filename("pipe_z") + dashes), 0u)
      << second;
  EXPECT_EQ(document.domains_done,
            (std::set<std::string>{x, tiny_.file("pipe_y.dom"), tiny_.file("pipe_z.dom")}));
}

TEST_F(DomainPipelineTest, ConjectureClustersRunToo) {
  domfix::DomainLayout layout = domfix::shared_dependency_domains().at("pipe_x");
  // Moves pipe_x's first rule into the conjecture namespace.
  layout.rules.front().namespaces = {"conjecture"};
  domfix::write_domain(layout, tiny_.file("guessing.dom"));
  qor::Blackboard& document = analyse("New York");
  domain("guessing")->process(document);
  // After the run the document has a conjecture collector, and X is still produced.
  EXPECT_NE(document.conjecture_collector, nullptr);
  EXPECT_EQ(concepts(document), "Sentence[0,8)* X[0,3)*");
}

// The profiler counts what each rule inserted; a domain without side file
// keeps its file ids, and profiling writes nothing beside it.
TEST_F(DomainPipelineTest, ProfiledRunCountsTheHitsOfEachRule) {
  domfix::DomainLayout layout = domfix::geo_domain();
  // Without a side file, the profile names the rule file 0_geo.zek instead of geo.zek.
  layout.side_file = false;
  domfix::write_domain(layout, tiny_.file("geobare.dom"));
  qor::api::Analyzer handle(engine_, engine_->get_language_module("tiny"),
                            qor::convert_string_to_api_options("{}"));
  // Lists the names in the installation folder; comparing them before and after shows that
  // profiling adds no file.
  auto listing = [&] {
    std::set<std::string> names;
    for (auto const& entry : std::filesystem::directory_iterator(tiny_.dapset())) {
      names.insert(entry.path().filename().string());
    }
    return names;
  };
  std::string const text = kText;
  for (char const* name : {"geo", "geobare"}) {
    auto const run = domain(name);
    std::set<std::string> const before = listing();
    // The profiler option is given per document, so handle needs none.
    qor::Blackboard document(&handle, qor::convert_string_to_api_options(R"({"profiler":"true"})"),
                             nullptr, 0);
    handle.get()->generate(document, text.data(), text.size());
    run->process(document);
    // The option made the document create a profiler.
    ASSERT_NE(document.profiler, nullptr);
    nlohmann::json const files =
        nlohmann::json::parse(document.profiler->report())["profile"]["rules"]["files"];
    std::string const file = std::string(name) == "geo" ? "geo.zek" : "0_geo.zek";
    ASSERT_TRUE(files.contains(file)) << name << " " << files;
    nlohmann::json by_line;
    for (auto const& location : files[file]["locations"]) {
      // Maps each location's line number, as a string, to its hits object.
      by_line[std::to_string(location["line"].get<int>())] = location["hits"];
    }
    // $tmp around City counts nowhere; the rule of Boom, whose sentence has
    // no Boom, hits nothing.
    EXPECT_EQ(by_line["1"], (nlohmann::json{{"City", {{"cnt", 1}}}})) << name;
    EXPECT_EQ(by_line["2"], (nlohmann::json{{"Person", {{"cnt", 1}}}})) << name;
    EXPECT_EQ(by_line["3"], nlohmann::json::object()) << name;
    EXPECT_EQ(listing(), before) << name;
  }
}

TEST_F(DomainPipelineTest, AFailingPluginCallEndsTheRun) {
  // The text adds a Boom sentence, so geo's rule for Boom fires and its plugin call m::boom()
  // fails.
  geo_variant("geodep", R"({"dependencies":["pipe_x"]})");
  qor::Blackboard& document = analyse("John Zorvex lives in New York. Boom.");
  auto const dependent = domain("geodep");
  ::testing::internal::CaptureStderr();
  EXPECT_THROW(
      {
        try {
          // The exception is rethrown after the message check, so EXPECT_THROW still sees its
          // type.
          dependent->process(document);
        } catch (zentak::common::Exception const& error) {
          EXPECT_STREQ(error.what(), "boom failed");
          throw;
        }
      },
      zentak::common::Exception);
  std::string const errors = ::testing::internal::GetCapturedStderr();
  // The failure is also written to stderr with the Domain::process: prefix.
  EXPECT_THAT(errors, HasSubstr("Domain::process:boom failed\n"));
  // Exactly one plugin call was made.
  EXPECT_THAT(plugin_->triggers, ::testing::ElementsAre("m::boom()"));
  // What ran before the call stays; only pipe_x completed.
  for (char const* uri : {"X", "City", "Person"}) {
    EXPECT_NE(find_concept(document, uri), nullptr) << uri;
  }
  // geodep failed, so only pipe_x is recorded as done.
  EXPECT_EQ(document.domains_done, std::set<std::string>{tiny_.file("pipe_x.dom")});
}

TEST_F(DomainPipelineTest, ConstructionErrors) {
  // The engine's own errors pass through.
  EXPECT_THAT(zentak_test::error_of([&] { domain("nowhere"); }),
              HasSubstr("Domain file not found. nowhere"));
  geo_variant("badlist", R"({"concepts":["City",1]})");
  // A non-string entry escapes the constructor as the JSON library's type_error, unwrapped.
  EXPECT_THROW(domain("badlist"), nlohmann::json::type_error);
  geo_variant("badscalar", R"({"concepts":7})");
  EXPECT_THROW(domain("badscalar"), nlohmann::json::type_error);
  // The unbalanced pattern must make construction fail; its message is not fixed.
  EXPECT_THAT(zentak_test::error_of([&] { domain("geo", R"({"annotation_filter":"Ci(ty"})"); }),
              Not("no error"));
}

using DomainPipelineThreadsTest = DomainPipelineTest;

// Threads share the engine, its cached domain file and one pipeline.
TEST_F(DomainPipelineThreadsTest, OnePipelineOnDocumentsOfSeveralThreads) {
  auto const geo = domain("geo");
  qor::api::Analyzer handle(engine_, engine_->get_language_module("tiny"),
                            qor::convert_string_to_api_options("{}"));
  std::string const text = kText;
  // Each thread appends only to its own slot and keeps its documents local, so only the engine,
  // handle and pipeline are shared.
  std::vector<std::string> results(4);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < results.size(); ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 5; ++round) {
        qor::Blackboard document(&handle, nullptr, nullptr, 0);
        handle.get()->generate(document, text.data(), text.size());
        geo->process(document);
        results[t] += concepts(document) + ";";
      }
    });
  }
  for (auto& thread : threads) thread.join();
  std::string expected;
  for (int round = 0; round < 5; ++round) {
    expected += "Sentence[0,30)* Person[0,11)* City[21,29)*;";
  }
  // Every thread must see the same result in all five rounds.
  for (std::string const& result : results) EXPECT_EQ(result, expected);
}

// An engine whose list of domain files lacks the requested one.
class OtherListEngine : public zentak_test::TestEngine {
 public:
  // geo is listed but has a null facade, while other has a facade but is never requested.
  qor::DomainCollection get_domains(std::string const&, bool) const override {
    return {{"other", std::make_shared<qor::DomainFacade>("other")}, {"geo", nullptr}};
  }
  // Names map to themselves, so the error names the request as given.
  std::string get_domain_filename(std::string const& name) const override { return name; }
};

TEST(DomainConstructionTest, TheRequestedDomainMustBeInTheEngineList) {
  auto const engine = std::make_shared<OtherListEngine>();
  // Absent, or present without a facade.
  for (char const* name : {"city", "geo"}) {
    EXPECT_EQ(zentak_test::error_of([&] { qor::Domain(engine, name, nullptr); }),
              std::string("Cannot find domain file ") + name);
  }
}

}  // namespace
