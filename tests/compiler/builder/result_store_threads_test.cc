// Builds running at once in one process draw the counters of their chains'
// rules from one counter without a race and without sharing a value.

#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/ast_builder.h"
#include "support/store_build.h"
#include "support/store_rows.h"
#include "support/temp_dir.h"

namespace {

using namespace zentak_test;  // NOLINT: the tree builders

TEST(ResultStoreThreadsTest, ChainsOfConcurrentBuildsGetDistinctCounters) {
  TempDir const dir;
  std::vector<std::string> const doms{dir.file("one.dom"), dir.file("two.dom")};
  std::vector<std::thread> builds;
  for (std::string const& dom : doms) {
    builds.emplace_back([&dom, &dir] {
      ast::Statements rules;
      for (int line = 1; line <= 100; ++line) rules.push_back(rule(cap({tok("a")}, "A"), line));
      StoreBuild build(dom);
      build.source(dir.file("c.zek"), root({chain(rules)}));
      build.finish();
    });
  }
  for (std::thread& build : builds) build.join();

  std::set<long> counters;
  int rules = 0;
  for (std::string const& dom : doms) {
    for (StoreRow const& row : store_rows(dom)) {
      if (row.key.rfind("rule_", 0) != 0) continue;
      ++rules;
      counters.insert(rule_chain(row.key).second);
    }
  }
  EXPECT_EQ(rules, 200);
  EXPECT_EQ(counters.size(), 200u);
}

}  // namespace
