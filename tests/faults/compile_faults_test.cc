// Compiles that die or meet, through the C API, each compile in a process of
// its own (compile_child): a compile killed at any point of a full or an
// incremental build leaves the previous domain byte for byte, and it loads;
// two compiles of one target at once leave one complete domain, and neither
// claims a domain it did not write.
//
// The kill points are fractions of the time a compile of the same kind took
// on this machine, counted from the moment the child starts compiling; a
// kill that comes after the compile ended checks the finished domain.

#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "faults/compile_faults.h"

namespace {

using namespace compile_faults;  // NOLINT: the fixture and its helpers

// The previous domain is alpha alone; a case changes the request or the
// sources, and its compile is killed.
struct KillCase {
  char const* name;
  bool with_beta;    // the source list grows
  bool force;
  int edited_rules;  // alpha's rules after the change
};

void PrintTo(KillCase const& c, std::ostream* out) { *out << c.name; }

class KilledCompileTest : public CompileFaultsTest,
                          public ::testing::WithParamInterface<KillCase> {};

// The user's files beside the target whose names only look like those of a
// compile's work files, in byte order.
std::vector<std::string> const kLookalikes = {
    "faults.dom-0f1e2d3c-4b5a-4968-8776-a5b4c3d2e1f0.building.keep",
    "faults.dom-notes-on-the-last-import-of-the-data.building-log.txt",
    "faults.dom-xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx.building.keep",
};

// The compile is killed at 10, 30, 50, 70 and 90 % of the time it takes.
// After every kill the target files are those of the previous domain, byte
// for byte, and it loads; or the compile had finished (or replaced the
// target just before the kill) and its domain loads. The next compile of the
// target builds and leaves no work file of the killed ones; the user's
// files that look like work files stay through every compile.
TEST_P(KilledCompileTest, LeavesThePreviousDomain) {
  KillCase const& c = GetParam();
  for (std::string const& name : kLookalikes) std::ofstream(tiny_.dapset() / name) << "mine\n";
  std::vector<std::string> sources{alpha_};
  std::vector<std::string> built = concepts_of("Alpha", c.edited_rules);
  if (c.with_beta) {
    sources.push_back(beta_);
    built = all_concepts({built, concepts_of("Beta", kRules)});
  }
  std::string const request = options(sources, c.force);
  ASSERT_NO_FATAL_FAILURE(compile(options({alpha_}, true)));
  std::map<std::string, std::string> const previous = target_bytes();
  ASSERT_EQ(previous.size(), 3u);
  fs::file_time_type const previous_time = fs::last_write_time(target());
  ASSERT_EQ(loaded_concepts(), concepts_of("Alpha", kRules));
  // Newer than the previous domain, as an edit after its build.
  sources_.write("alpha.zek", rule_source("Alpha", c.edited_rules));

  Clock::duration whole;
  {
    ChildCompile child(request);
    Clock::time_point const start = Clock::now();
    child.go();
    ChildCompile::Outcome const outcome = child.wait();
    whole = Clock::now() - start;
    ASSERT_EQ(outcome.exit_status, 0) << outcome.output;
    ASSERT_EQ(loaded_concepts(), built);
  }

  int killed = 0;
  auto next = std::make_unique<ChildCompile>(request);
  for (int percent : {10, 30, 50, 70, 90}) {
    SCOPED_TRACE("killed at " + std::to_string(percent) + " %");
    restore(previous, previous_time);
    std::unique_ptr<ChildCompile> const child = std::move(next);
    child->go();
    next = std::make_unique<ChildCompile>(request);
    std::this_thread::sleep_for(whole * percent / 100);
    child->kill();
    ChildCompile::Outcome const outcome = child->wait();
    if (outcome.killed && target_bytes() == previous) {
      ++killed;
      EXPECT_EQ(loaded_concepts(), concepts_of("Alpha", kRules));
    } else {
      EXPECT_EQ(target_bytes().at("faults.dom_info"), previous.at("faults.dom_info"));
      EXPECT_EQ(loaded_concepts(), built) << outcome.output;
    }
  }
  EXPECT_GT(killed, 0) << "no kill came while the compile ran";

  next->go();
  ChildCompile::Outcome const outcome = next->wait();
  EXPECT_EQ(outcome.exit_status, 0) << outcome.output;
  EXPECT_EQ(loaded_concepts(), built);
  EXPECT_EQ(leftovers(), kLookalikes);
}

INSTANTIATE_TEST_SUITE_P(
    Builds, KilledCompileTest,
    ::testing::Values(KillCase{"FullWithAChangedSourceList", true, false, kRules},
                      KillCase{"FullForced", false, true, kRules},
                      KillCase{"IncrementalAfterAnEdit", false, false,
                               kRules + 1}),
    [](::testing::TestParamInfo<KillCase> const& info) { return info.param.name; });

class TwoCompilesTest : public CompileFaultsTest,
                        public ::testing::WithParamInterface<bool> {};

// Two compiles of one target started together, several rounds, with no
// target yet or forced over the existing one: both succeed, one after the
// other, and the target is one complete domain that loads.
TEST_P(TwoCompilesTest, GiveOneDomain) {
  bool const force = GetParam();
  std::string const request = options({alpha_, beta_}, force);
  std::vector<std::string> const expected =
      all_concepts({concepts_of("Alpha", kRules), concepts_of("Beta", kRules)});
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    if (!force) {
      for (char const* name : {"faults.dom", "faults.dom_inc"}) fs::remove(tiny_.dapset() / name);
    }
    std::unique_ptr<ChildCompile> children[] = {std::make_unique<ChildCompile>(request),
                                                std::make_unique<ChildCompile>(request)};
    for (auto& child : children) child->go();
    for (auto& child : children) {
      ChildCompile::Outcome const outcome = child->wait();
      EXPECT_EQ(outcome.exit_status, 0) << outcome.output;
    }
    EXPECT_EQ(loaded_concepts(), expected);
    EXPECT_EQ(leftovers(), std::vector<std::string>{});
  }
}

INSTANTIATE_TEST_SUITE_P(Targets, TwoCompilesTest, ::testing::Values(false, true),
                         [](::testing::TestParamInfo<bool> const& info) {
                           return info.param ? "Forced" : "NoTargetYet";
                         });

}  // namespace
