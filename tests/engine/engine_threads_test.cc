/*
 * Eight threads share one engine for 200 rounds each; every round builds an analyzer, requests a
 * domain with its dependencies, releases the language and the domain, purges, and reads the
 * engine's JSON output. Each thread counts its successes in its own vector slot, so the counters
 * need no locking. After the join, every slot must reach the round count.
 */
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "api/handles.h"
#include "document/analyzer.h"
#include "document/blackboard.h"
#include "engine/engine.h"
#include "foundation/options.h"
#include "support/domain_folder.h"
#include "support/scoped_env.h"
#include "support/tiny_dapset.h"

namespace {

namespace fs = std::filesystem;

// Analyzers, domain requests, releases, purges and the information output
// of many threads on one engine whose purge policy runs at every request.
TEST(EngineCachesThreadsTest, OneEngineServesManyThreads) {
  zentak_test::ScopedEnv root("ZENTAK_ROOT", nullptr);
  zentak_test::ScopedEnv dapset_env("ZENTAK_DAPSET", nullptr);
  zentak_test::TinyDapset tiny;
  zentak_test::DomainFolder const d(tiny.tmp() / "domains");
  // b depends on a, r on a and b, and s on b alone. Both requested names therefore resolve to a,
  // then b, then the name itself.
  std::string const a = d.add("a", "");
  std::string const b = d.add_with_dependencies("b", R"(["a"])");
  d.add_with_dependencies("r", R"(["a","b"])");
  d.add_with_dependencies("s", R"(["b"])");
  auto options = d.options(tiny.root());
  // The dapset value is a colon-separated list of folders: the tiny installation first, then the
  // domain folder.
  options->add("dapset", tiny.dapset().string() + ":" + d.path().string());
  options->add("resource_manager_config",
               R"({"languages":{"top":1},"domains":{"top":1},"interval":0})");
  auto const engine = std::make_shared<qor::Engine>(options);
  std::string const dapset = fs::canonical(tiny.dapset()).string();

  constexpr int kThreads = 8;
  constexpr int kRounds = 200;
  std::vector<int> analysed(kThreads, 0);
  std::vector<int> in_order(kThreads, 0);
  std::vector<int> described(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      std::string const text = "The dog walks in London. A cat.";
      for (int round = 0; round < kRounds; ++round) {
        // The language alternates by thread and by round, so at any moment neighbouring threads
        // are loading different languages.
        std::string const language = (t + round) % 2 == 0 ? "tiny" : "loc";
        auto const analyzer = std::make_shared<qor::api::Analyzer>(
            engine, engine->get_language_module(language),
            qor::convert_string_to_api_options("{}"));
        qor::Blackboard document(analyzer.get(), qor::convert_string_to_api_options("{}"),
                                 nullptr, 0);
        if (analyzer->get()->generate(document, text.data(), text.size())) ++analysed[t];

        std::string const name = round % 2 == 0 ? "r" : "s";
        // round % 4 walks r/true, s/true, r/false, s/false, so each name meets both flag values;
        // for round 2, (2 / 2) % 2 is 1, which gives false.
        qor::DomainCollection const collection = engine->get_domains(name, (round / 2) % 2 == 0);
        std::vector<std::string> names;
        for (auto const& entry : collection) names.push_back(entry.first);
        if (names == std::vector<std::string>{a, b, name}) ++in_order[t];

        // The key is built from the canonical folder path, the same form the engine uses as a
        // language cache key.
        engine->release_language(dapset + "/" + language + ".language");
        engine->release_domain(name);
        engine->purge_domains(R"({"domains":{"top":0}})");
        if (nlohmann::json::parse(engine->info())["sdk_version"] == "3.1.2" &&
            nlohmann::json::parse(engine->languages()).contains("tiny")) {
          ++described[t];
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_THAT(analysed, ::testing::Each(kRounds));
  EXPECT_THAT(in_order, ::testing::Each(kRounds));
  EXPECT_THAT(described, ::testing::Each(kRounds));
}

}  // namespace
