/*
 * Tests the engine's resource management, which drops domain facades from domain_store and
 * language modules from language_cache. They go by count ("top"), by age ("life_time"), and either
 * on each request or only once a check interval has passed. Each engine is built over the tiny
 * installation plus domain folder D, and the purge configuration is passed as the
 * resource_manager_config option. A configuration is checked both when the engine is made and when
 * purge_domains is called. A refused configuration leaves the store as it was.
 */
#include "engine/resource_managment.h"

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "api/handles.h"
#include "document/analyzer.h"
#include "document/blackboard.h"
#include "domain/domain_facade.h"
#include "engine/engine.h"
#include "foundation/exception.h"
#include "foundation/logging.h"
#include "foundation/options.h"
#include "language/language_module.h"
#include "support/domain_folder.h"
#include "support/log_capture.h"
#include "support/scoped_env.h"
#include "support/tiny_dapset.h"

namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using qor::wlog::kDebug;
using zentak_test::LogCapture;

// Returns the store's keys in iteration order, which the tests compare against orders such as x,
// y, z.
std::vector<std::string> keys(qor::Engine const& engine) {
  std::vector<std::string> result;
  for (auto const& entry : engine.domain_store()->facades) result.push_back(entry.first);
  return result;
}

class ResourcePurgingTest : public ::testing::Test {
 protected:
  // An engine over the tiny installation and the domain folder D, with the
  // purge configuration `config`.
  std::shared_ptr<qor::Engine> make_engine(std::string const& config) {
    auto options = d_.options(tiny_.root());
    // The dapset is the installation's folder and D joined with ":".
    options->add("dapset", tiny_.dapset().string() + ":" + d_.path().string());
    options->add("resource_manager_config", config);
    return std::make_shared<qor::Engine>(options);
  }

  // These members are built first in declaration order, so both variables are unset before the
  // installation is made and only the options choose it.
  zentak_test::ScopedEnv root_{"ZENTAK_ROOT", nullptr};
  zentak_test::ScopedEnv dapset_{"ZENTAK_DAPSET", nullptr};
  zentak_test::TinyDapset tiny_;
  zentak_test::DomainFolder d_{tiny_.tmp() / "domains"};
};

// With top 0 and interval 0, a request purges right after resolving "r" and its dependencies "a"
// and "b". The returned collection still holds all three facades while the store ends empty.
TEST_F(ResourcePurgingTest, EachDomainRequestCanEmptyTheStore) {
  std::string const a = d_.add("a", "");
  std::string const b = d_.add("b", "");
  d_.add_with_dependencies("r", R"(["a","b"])");
  auto const engine = make_engine(R"({"domains":{"top":0},"interval":0})");
  LogCapture log;
  qor::DomainCollection const collection = engine->get_domains("r", true);
  EXPECT_THAT(keys(*engine), IsEmpty());
  ASSERT_EQ(collection.size(), 3u);
  for (auto const& entry : collection) EXPECT_NE(entry.second, nullptr);
  EXPECT_EQ(log.count(kDebug, "[ResourceManagment] Purge domains (3)"), 1);
  EXPECT_EQ(log.count(kDebug, "[Domain] Purge domainr"), 1);
}

// With top 1, loading "loc" evicts "tiny", the least recently used module. The analyzer still
// holds tiny's module, so it can generate text after the eviction.
TEST_F(ResourcePurgingTest, TheLeastRecentLanguageGoesWhileItsAnalyzersWork) {
  auto const engine = make_engine(R"({"languages":{"top":1},"interval":0})");
  auto const tiny = std::make_shared<qor::api::Analyzer>(
      engine, engine->get_language_module("tiny"), qor::convert_string_to_api_options("{}"));
  engine->get_language_module("loc");
  ASSERT_EQ(engine->language_cache().size(), 1u);
  // Cache keys are canonical paths of the .language files.
  EXPECT_EQ(engine->language_cache().begin()->first,
            (fs::canonical(tiny_.dapset()) / "loc.language").string());

  std::string const text = "The dog walks.";
  qor::Blackboard document(tiny.get(), qor::convert_string_to_api_options("{}"), nullptr, 0);
  EXPECT_TRUE(tiny->get()->generate(document, text.data(), text.size()));
}

TEST_F(ResourcePurgingTest, ChecksPurgeOnlyWithAnInterval) {
  d_.add("x", "");
  d_.add("y", "");
  d_.add("z", "");
  // There is no interval here, so requests never purge; only the explicit purge_domains call below
  // does.
  auto const engine = make_engine(R"({"domains":{"top":2}})");
  engine->get_domains("x", true);
  // One second later, so that x is the least recently used.
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  engine->get_domains("y", true);
  engine->get_domains("z", true);
  EXPECT_THAT(keys(*engine), ElementsAre("x", "y", "z"));
  EXPECT_TRUE(engine->purge_domains(R"({"domains":{"top":2}})"));
  // Top 2 keeps the two most recent domains and drops x.
  EXPECT_THAT(keys(*engine), ElementsAre("y", "z"));
}

TEST_F(ResourcePurgingTest, ImmediatePurgesByTheirConfiguration) {
  struct Case {
    char const* config;
    std::size_t kept;
  };
  // 2.9 keeps 2, so fractions are cut down. Negative tops and 1e30 keep all 3, and life_time 0
  // drops every domain while -1 drops none. A languages section clears the language cache but
  // leaves the domains.
  for (Case const& c : std::vector<Case>{{"{}", 3},
                                         {R"({"domains":{"top":3}})", 3},
                                         {R"({"domains":{"top":2.9}})", 2},
                                         {R"({"domains":{"top":-1}})", 3},
                                         {R"({"domains":{"life_time":-1}})", 3},
                                         {R"({"domains":{"life_time":0}})", 0},
                                         {R"({"languages":{"top":0}})", 3},
                                         {R"({"domains":{"top":1e30}})", 3},
                                         // Clamped like fractions, not cut to 32 bits.
                                         {R"({"domains":{"top":4294967296}})", 3},
                                         {R"({"domains":{"top":-4294967296}})", 3},
                                         {R"({"domains":{"life_time":4294967296}})", 3}}) {
    for (char const* name : {"x", "y", "z"}) d_.add(name, "");
    // Each case gets a fresh engine with "{}", so loading never purges and only the configuration
    // under test does.
    auto const engine = make_engine("{}");
    for (char const* name : {"x", "y", "z"}) engine->get_domains(name, true);
    engine->get_language_module("tiny");
    EXPECT_TRUE(engine->purge_domains(c.config));
    EXPECT_EQ(engine->domain_store()->facades.size(), c.kept) << c.config;
    // The one loaded language survives unless the configuration has a languages section.
    EXPECT_EQ(engine->language_cache().size(), std::string(c.config).find("languages") ==
                                                       std::string::npos
                                                   ? 1u
                                                   : 0u)
        << c.config;
  }
}

// With interval 60, a check is due at t0 + 60 but not at t0 + 59. That due check resets the last
// check time, so t0 + 61 is not due again. With false as the first argument, t0 + 61 still returns
// true.
TEST_F(ResourcePurgingTest, IntervalAndLifeTime) {
  auto const engine = make_engine(R"({"domains":{"life_time":10},"interval":60})");
  qor::ResourceManagment& policy = *engine->resource_management();
  std::int64_t const t0 = policy.last_check_time();
  EXPECT_FALSE(policy.perform_interval_checks(true, t0 + 59));
  EXPECT_TRUE(policy.perform_interval_checks(true, t0 + 60));
  EXPECT_FALSE(policy.perform_interval_checks(true, t0 + 61));
  EXPECT_TRUE(policy.perform_interval_checks(false, t0 + 61));

  d_.add("r", "");
  engine->get_domains("r", true);
  // The "untouched" facade was never requested, so it has no recent use and already goes at now +
  // 5.
  engine->domain_store()->facades["untouched"] = std::make_shared<qor::DomainFacade>("untouched");
  std::int64_t const now = std::chrono::duration_cast<std::chrono::seconds>(
                               std::chrono::system_clock::now().time_since_epoch())
                               .count();
  // r was used about now, so 5 s is under its life time of 10 and r stays; at now + 100 it is
  // older than 10 s and goes too.
  policy.purge_domain_on_life_time(now + 5);
  EXPECT_THAT(keys(*engine), ElementsAre("r"));
  policy.purge_domain_on_life_time(now + 100);
  EXPECT_THAT(keys(*engine), IsEmpty());

  // "interval": true is one second.
  auto const boolean = make_engine(R"({"interval":true})");
  std::int64_t const t1 = boolean->resource_management()->last_check_time();
  EXPECT_FALSE(boolean->resource_management()->perform_interval_checks(true, t1));
  EXPECT_TRUE(boolean->resource_management()->perform_interval_checks(true, t1 + 1));
}

// Each bad configuration is refused with its message both by the engine constructor and by
// purge_domains, and the refused purge leaves "r" in the store. The last case is not valid JSON at
// all.
TEST_F(ResourcePurgingTest, BadConfigurationsAreRefused) {
  d_.add("r", "");
  auto const engine = make_engine("{}");
  engine->get_domains("r", true);
  struct Case {
    char const* config;
    char const* message;
  };
  for (Case const& c : std::vector<Case>{
           {R"({"domain":{}})", "Unkown section [domain] in purge info option:"},
           {R"({"languages":{"size":1}})",
            "Unkown section in [languages][size]  in purge info option:"},
           {R"({"domains":{"top":"2"}})", "Purge [domains][top] should be a integer."},
           {R"([{"domains":{}}])", "Unkown section [0] in purge info option:"},
           {R"({"interval":"x"})", "type must be number, but is string"},
           {R"({"domains":{"top":0})", "parse error"}}) {
    // These options carry no dapset of D, and the engine must fail on the configuration alone.
    auto options = d_.options(tiny_.root());
    options->add("resource_manager_config", c.config);
    try {
      qor::Engine refused(options);
      ADD_FAILURE() << "engine made with " << c.config;
    } catch (std::exception const& error) {
      EXPECT_THAT(error.what(), HasSubstr(c.message));
    }
    try {
      engine->purge_domains(c.config);
      ADD_FAILURE() << "purged with " << c.config;
    } catch (std::exception const& error) {
      EXPECT_THAT(error.what(), HasSubstr(c.message));
    }
    EXPECT_THAT(keys(*engine), ElementsAre("r")) << c.config;
  }
}

}  // namespace
