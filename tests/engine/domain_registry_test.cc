/*
 * Tests how Engine::get_domains resolves a requested domain from a domain folder. Every dependency
 * listed in its dom_info comes before it in the returned collection and is kept in the engine's
 * domain store under the path that DomainFolder::add returns, while the requested domain is kept
 * under its name. A stored domain is served again until its file's modification time changes in
 * either direction. Each failure reaches the caller as an exception with the engine mutex
 * unlocked, and release_domain drops one stored entry. A further test checks which source files
 * make a domain folder count as needing a rebuild.
 */
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "compiler/builder/compile_entry.h"
#include "domain/domain_facade.h"
#include "engine/domain_registry.h"
#include "engine/engine.h"
#include "foundation/exception.h"
#include "foundation/logging.h"
#include "support/domain_folder.h"
#include "support/log_capture.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"
#include "support/tiny_dapset.h"

namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using qor::wlog::kDebug;
using qor::wlog::kInfo;
using qor::wlog::kTrace;
using zentak_test::LogCapture;

// Keeps the first member of each pair in collection order, so ElementsAre checks both the domains
// returned and their order.
std::vector<std::string> names(qor::DomainCollection const& collection) {
  std::vector<std::string> result;
  for (auto const& entry : collection) result.push_back(entry.first);
  return result;
}

// Lists the store's keys in the map's own iteration order. This is the order the tests compare
// against.
std::vector<std::string> keys(qor::Engine const& engine) {
  std::vector<std::string> result;
  for (auto const& entry : engine.domain_store()->facades) result.push_back(entry.first);
  return result;
}

// Moves the modification time of `path` by `seconds`.
void shift_mtime(std::string const& path, int seconds) {
  // Reads the current time and writes it back shifted. For example, -5 makes the file look five
  // seconds older than the version the store read.
  fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(seconds));
}

// An engine whose only resource folder is the domain folder D.
class DomainRegistryTest : public ::testing::Test {
 protected:
  // Expects get_domains to throw and returns the message. After the throw it checks that the
  // engine mutex can be taken, which shows the failing call released it. If nothing is thrown, the
  // test fails and the helper returns an empty string.
  std::string the_error(std::string const& name, bool cache = true) {
    try {
      engine_->get_domains(name, cache);
    } catch (std::exception const& error) {
      // The engine mutex is free again.
      EXPECT_TRUE(engine_->get_mutex().try_lock()) << name;
      engine_->get_mutex().unlock();
      return error.what();
    }
    ADD_FAILURE() << "no error for " << name;
    return "";
  }

  // Together with dapset_, holds these variables at nullptr for the fixture's life, so the engine
  // takes its folders only from the options built below.
  zentak_test::ScopedEnv root_{"ZENTAK_ROOT", nullptr};
  zentak_test::ScopedEnv dapset_{"ZENTAK_DAPSET", nullptr};
  zentak_test::TinyDapset tiny_;
  zentak_test::DomainFolder d_{tiny_.tmp() / "domains"};
  // Members are built in declaration order, so tiny_ and d_ exist before the engine reads
  // d_.options(tiny_.root()). Moving this member above them would use them unbuilt.
  std::shared_ptr<qor::Engine> engine_ = std::make_shared<qor::Engine>(d_.options(tiny_.root()));
};

TEST_F(DomainRegistryTest, DependenciesComeFirstAndAreStoredUnderTheirFiles) {
  // add returns the path string that the store uses as the key for a dependency. The requested
  // domain is keyed by the name given to get_domains.
  std::string const a = d_.add("a", "");
  std::string const b = d_.add("b", "{}");
  d_.add_with_dependencies("r", R"(["a","b"])");
  d_.add_with_dependencies("s", R"("a")");
  d_.add_with_dependencies("twice", R"(["b","b"])");

  {
    LogCapture log;
    // r lists a and b, so the collection is a, b, r, and the load is logged once for r only.
    qor::DomainCollection const r = engine_->get_domains("r", true);
    EXPECT_THAT(names(r), ElementsAre(a, b, "r"));
    EXPECT_EQ(log.count(kInfo, "[Domain] [Engine]: load : r"), 1);
    // The last entry is the requested domain, and its facade reads the r.dom file in the folder.
    EXPECT_EQ(r[2].second->get_sqlite_filename(), d_.file("r.dom"));
  }
  EXPECT_THAT(keys(*engine_), ElementsAre(a, b, "r"));
  std::shared_ptr<qor::DomainFacade> const stored_a = engine_->domain_store()->facades.at(a);
  // Only the pipeline that runs it touches a dependency placed this way.
  EXPECT_EQ(stored_a->last_access(), -1);

  {
    LogCapture log;
    // a is already stored from loading r, so the trace shows it taken from the store and never
    // loaded again.
    qor::DomainCollection const s = engine_->get_domains("s", true);
    EXPECT_THAT(names(s), ElementsAre(a, "s"));
    EXPECT_EQ(s[0].second, stored_a);
    EXPECT_EQ(log.count(kTrace, "[Dependencies]  - from store:" + a), 1);
    EXPECT_EQ(log.count(kTrace, "[Dependencies]  - load_domain: " + a), 0);
  }
  // b is listed twice but appears once in the result.
  EXPECT_THAT(names(engine_->get_domains("twice", true)), ElementsAre(b, "twice"));

  // A cached domain is handed out again, its dependencies resolved anew.
  LogCapture log;
  qor::DomainCollection const again = engine_->get_domains("r", true);
  EXPECT_EQ(log.count(kInfo, "[Domain] [Engine]: using cached : r"), 1);
  EXPECT_EQ(again[2].second, engine_->domain_store()->facades.at("r"));
  EXPECT_THAT(names(again), ElementsAre(a, b, "r"));
}

// With cache false the requested domain is never stored, so the second call logs "load" again
// instead of "using cached". Its dependency a is still stored.
TEST_F(DomainRegistryTest, WithoutCacheOnlyTheDependenciesAreStored) {
  std::string const a = d_.add("a", "");
  d_.add_with_dependencies("t", R"(["a"])");
  EXPECT_THAT(names(engine_->get_domains("t", false)), ElementsAre(a, "t"));
  EXPECT_THAT(keys(*engine_), ElementsAre(a));
  LogCapture log;
  engine_->get_domains("t", false);
  EXPECT_EQ(log.count(kInfo, "[Domain] [Engine]: load : t"), 1);
}

TEST_F(DomainRegistryTest, EveryDomainRunsAfterAllItNeeds) {
  // Without information, or without "dependencies": the domain alone.
  d_.add("bare", "");
  d_.add("plain", R"({"concepts":"X"})");
  EXPECT_THAT(names(engine_->get_domains("bare", true)), ElementsAre("bare"));
  EXPECT_THAT(names(engine_->get_domains("plain", true)), ElementsAre("plain"));

  // Indirect dependencies: F needs G, which needs X, which R lists too.
  std::string const x = d_.add("X", "");
  std::string const g = d_.add_with_dependencies("G", R"(["X"])");
  std::string const f = d_.add_with_dependencies("F", R"(["G"])");
  d_.add_with_dependencies("R", R"(["F","X"])");
  // Worked order: R needs F and X, F needs G, and G needs X. This gives X, G, F, R, with X once
  // even though both R and G list it.
  EXPECT_THAT(names(engine_->get_domains("R", true)), ElementsAre(x, g, f, "R"));

  // b needs a: listed after it or before it, a comes first.
  std::string const a = d_.add("a", "");
  std::string const b = d_.add_with_dependencies("b", R"(["a"])");
  d_.add_with_dependencies("ab", R"(["a","b"])");
  d_.add_with_dependencies("ba", R"(["b","a"])");
  EXPECT_THAT(names(engine_->get_domains("ab", true)), ElementsAre(a, b, "ab"));
  EXPECT_THAT(names(engine_->get_domains("ba", true)), ElementsAre(a, b, "ba"));

  // A cycle back to the requested domain ends, which stays last.
  std::string const e = d_.add_with_dependencies("E", R"(["C"])");
  d_.add_with_dependencies("C", R"(["E"])");
  EXPECT_THAT(names(engine_->get_domains("C", true)), ElementsAre(e, "C"));
}

// A file put back with an older time is another version too: a cache
// serves only the file it read.
TEST_F(DomainRegistryTest, ANewerOrOlderFileReloads) {
  std::string const r = d_.add("r", "");
  engine_->get_domains("r", true);
  // First a shift of +1 second, then -5, which leaves the file 4 seconds older than at the start.
  // Both shifts make the stored facade stale and trigger "reload".
  for (int const seconds : {1, -5}) {
    // Taken again on each pass, because the previous pass replaced the stored facade.
    auto const before = engine_->domain_store()->facades.at("r");
    {
      LogCapture log;
      engine_->get_domains("r", true);
      EXPECT_EQ(log.count(kInfo, "[Domain] [Engine]: using cached : r"), 1);
    }
    shift_mtime(r, seconds);
    LogCapture log;
    qor::DomainCollection const reloaded = engine_->get_domains("r", true);
    EXPECT_EQ(log.count(kInfo, "[Domain] [Engine]: reload: r"), 1) << seconds;
    EXPECT_NE(reloaded.back().second, before);
    EXPECT_EQ(engine_->domain_store()->facades.at("r"), reloaded.back().second);
  }
}

// A stored dependency is served while its file is the one it read.
TEST_F(DomainRegistryTest, ARebuiltDependencyReloads) {
  std::string const a = d_.add("a", "");
  d_.add_with_dependencies("s", R"(["a"])");
  auto const first = engine_->get_domains("s", true).front().second;
  EXPECT_EQ(engine_->get_domains("s", true).front().second, first);
  // An older time on a dependency's file is enough for a new facade to replace the stored one. The
  // facade is then served unchanged until the file changes again.
  shift_mtime(a, -1);
  auto const reloaded = engine_->get_domains("s", true).front().second;
  EXPECT_NE(reloaded, first);
  EXPECT_EQ(engine_->domain_store()->facades.at(a), reloaded);
  EXPECT_EQ(engine_->get_domains("s", true).front().second, reloaded);
}

TEST(DomainRecompileTest, OnlySourcesDirectlyInTheFolderCount) {
  // A domain given as its source folder, with the domain file built there.
  zentak_test::TempDir tmp;
  fs::path const source = tmp.path() / "source";
  fs::create_directories(source / "sub");
  std::string const dom = (source / "domain.dom").string();
  // Builds the domain file first, so the .zek times below can be set relative to its time.
  zentak_test::DomainFolder::make_store(dom);
  for (fs::path const& zek : {source / "main.zek", source / "sub" / "inner.zek"}) {
    std::ofstream(zek) << "";
    // Each source is set 10 seconds older than the domain file, so only a later shift can make it
    // newer.
    fs::last_write_time(zek, fs::last_write_time(dom) - std::chrono::seconds(10));
  }
  qor::DomainFacade facade(source.string());
  // No sqlite_filename is set yet, so the facade counts as never built.
  EXPECT_TRUE(qor::domains_need_to_be_recompiled(facade, source.string()));  // never built
  facade.sqlite_filename = dom;
  facade.update_source_versions(source.string());
  facade.update_build_time();
  EXPECT_FALSE(qor::domains_need_to_be_recompiled(facade, source.string()));
  // inner.zek ends 10 seconds newer than domain.dom, yet it sits in a subfolder and changes
  // nothing. main.zek, shifted the same way, does.
  shift_mtime((source / "sub" / "inner.zek").string(), 20);
  EXPECT_FALSE(qor::domains_need_to_be_recompiled(facade, source.string()));
  shift_mtime((source / "main.zek").string(), 20);
  EXPECT_TRUE(qor::domains_need_to_be_recompiled(facade, source.string()));
}

TEST_F(DomainRegistryTest, ErrorsLeaveTheMutexFree) {
  // Information without a domain file finds nothing.
  d_.write("r.dom_info", "{}");
  // A dom_info with no .dom beside it fails the same way as a name with no files at all.
  EXPECT_EQ(the_error("r"), "Domain file not found. r");
  EXPECT_EQ(the_error("nothing"), "Domain file not found. nothing");

  // The reload of a cached domain whose file went.
  std::string const gone = d_.add("gone", "{}");
  engine_->get_domains("gone", true);
  fs::remove(gone);
  // The store still holds gone, but the reload finds no file and throws.
  EXPECT_EQ(the_error("gone"), "Domain file not found. gone");

  // A source folder, requested or as a dependency, is built first.
  qor::compiler::register_domain_compiler();
  fs::path const folder = d_.path() / "folder";
  d_.write("folder/domain.dom_info", "{}");
  EXPECT_THAT(the_error(folder.string()), StartsWith("Cannot build domain:" + folder.string() + ":\n"));
  d_.add_with_dependencies("needs_folder", "[\"" + folder.string() + "\"]");
  EXPECT_THAT(the_error("needs_folder"), StartsWith("Cannot build domain:" + folder.string() + ":\n"));
  d_.add_with_dependencies("unknown", R"(["zz"])");
  // Dependency errors name the missing dependency ("zz"), not the requested domain.
  EXPECT_EQ(the_error("unknown"), "Domain file not found. zz");
  d_.add_with_dependencies("empty", R"([""])");
  EXPECT_EQ(the_error("empty"), "Domain file not found. ");
  d_.add_with_dependencies("number", "[5]");
  // A non-string entry in the dependency list fails with the JSON library's type error text.
  EXPECT_THAT(the_error("number"), HasSubstr("type must be string, but is number"));
  d_.add("bad_json", "{");
  EXPECT_THAT(the_error("bad_json"), HasSubstr("Invalid dom_info file."));

  // The engine still works.
  d_.add("fine", "");
  // After every one of these errors a plain domain still loads through the same engine.
  EXPECT_THAT(names(engine_->get_domains("fine", true)), ElementsAre("fine"));
}

TEST_F(DomainRegistryTest, ReleasingADomain) {
  d_.add("r", "");
  engine_->get_domains("r", true);
  LogCapture log;
  // An unknown name returns false and logs no purge.
  EXPECT_FALSE(engine_->release_domain("x"));
  EXPECT_EQ(log.count(kDebug, "[Domain] Purge domainx"), 0);
  EXPECT_TRUE(engine_->release_domain("r"));
  EXPECT_EQ(log.count(kDebug, "[Domain] Purge domainr"), 1);
  EXPECT_TRUE(keys(*engine_).empty());

  // A dependency is stored under its file, and released by its name too.
  std::string const a = d_.add("a", "");
  d_.add_with_dependencies("s", R"(["a"])");
  engine_->get_domains("s", true);
  // The dependency's entry is found by its name "a". The same entry is then gone when asked for by
  // its path, so the second call returns false.
  EXPECT_TRUE(engine_->release_domain("a"));
  EXPECT_FALSE(engine_->release_domain(a));
  EXPECT_THAT(keys(*engine_), ElementsAre("s"));
}

}  // namespace
