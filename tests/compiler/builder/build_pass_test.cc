/*
 * Tests the build pass: whether a domain file is stale against its inputs, how the source visitor
 * replays stored parse trees into a domain builder, how a syntax error stops a build, the
 * unit-test gate, and how JSON attribute values are marked. The fixture builds a blackboard from
 * empty options, sets every bit of its code mask, and installs it in the global compiler context
 * so the functions under test read it. Recorder stands in for a domain builder and logs each call
 * as one string, so a test can compare the whole sequence at once.
 */
#include "compiler/builder/build_pass.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "compiler/builder/file_guard.h"
#include "compiler/frontend/blackboard.h"
#include "compiler/frontend/grammar_context.h"
#include "compiler/frontend/results.h"
#include "foundation/input_pool.h"
#include "foundation/logging.h"
#include "foundation/options.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

namespace {

namespace compiler = qor::compiler;
namespace fs = std::filesystem;
using zentak_test::TempDir;

// Records every call, as "open <path>", "collect <statements>", ...
class Recorder : public compiler::DomainBuilderInterface {
 public:
  void open(std::string const& path) override { calls.push_back("open " + path); }
  void collect(qor::compiler::ast::node::Root const& root) override {
    calls.push_back("collect " + std::to_string(root.statements.size()));
  }
  void close(std::string const& path) override { calls.push_back("close " + path); }
  void finalize() override { calls.push_back("finalize"); }
  std::vector<std::string> calls;
};

class BuildPassTest : public ::testing::Test {
 protected:
  BuildPassTest() : blackboard_(qor::convert_string_to_api_options("{}")) {
    blackboard_.code_mask = ~0ull;
    compiler::get_ctx().set_blackboard(&blackboard_);
  }
  // Clears the global pointer so that no later test reaches this fixture's destroyed blackboard.
  ~BuildPassTest() override { compiler::get_ctx().set_blackboard(nullptr); }

  TempDir dir_;
  compiler::Blackboard blackboard_;
};

TEST_F(BuildPassTest, DetectChangesCountsEqualTimesAsNewer) {
  qor::InputPool empty;
  // An empty pool reports no change even though the target file does not exist.
  EXPECT_FALSE(compiler::detect_changes(dir_.file("none.dom"), empty));

  qor::InputPool pool;
  std::string const source = dir_.write("a.zek", "");
  pool.add_file(source);
  // With one input and a missing target, the build counts as changed.
  EXPECT_TRUE(compiler::detect_changes(dir_.file("none.dom"), pool));

  std::string const dom = dir_.write("d.dom", "");
  auto const now = fs::last_write_time(dom);
  fs::last_write_time(source, now);
  // Equal modification times count as a change, so a source saved within the same clock tick is
  // still rebuilt.
  EXPECT_TRUE(compiler::detect_changes(dom, pool));
  fs::last_write_time(source, now - std::chrono::seconds(2));
  // Only a source strictly older than the target, here by two seconds, leaves the target up to
  // date.
  EXPECT_FALSE(compiler::detect_changes(dom, pool));
}

TEST_F(BuildPassTest, VisitWalksStoredSourcesInOrder) {
  compiler::SourceVisitor visitor(blackboard_, -1);
  auto recorder = std::make_shared<Recorder>();
  EXPECT_EQ(visitor.visit_ast(recorder, "Build", false, true), 0);
  // With no stored sources, the visitor returns zero and never touches the builder.
  EXPECT_TRUE(recorder->calls.empty());

  std::string const a = dir_.write("a.zek", "");
  std::string const b = dir_.write("b.zek", "");
  qor::InputPool pool;
  pool.add_file(a);
  pool.add_file(b);
  qor::compiler::ast::node::Root two;
  two.statements.resize(2);
  // Sources are pushed directly as pairs of pool entry and tree; the second tree is empty, so its
  // collect reports 0 statements.
  visitor.sources().push_back({pool.pending[0], two});
  visitor.sources().push_back({pool.pending[1], {}});
  EXPECT_EQ(visitor.visit_ast(recorder, "Build", false, false), 2);
  // The visitor reports canonical paths, so the expected strings are canonicalized the same way.
  std::string const ca = fs::canonical(a).string();
  std::string const cb = fs::canonical(b).string();
  EXPECT_EQ(recorder->calls, (std::vector<std::string>{"open " + ca, "collect 2", "close " + ca,
                                                       "open " + cb, "collect 0", "close " + cb}));
}

// The pass stops at the first source with a syntax error: later sources are
// not parsed and no domain database is opened.
TEST_F(BuildPassTest, SyntaxErrorStopsThePass) {
  // Only b.zek is malformed: its brace and angle bracket are never closed.
  std::string const sources[] = {dir_.write("a.zek", "rule: { <\"a\"> } = Aa;\n"),
                                 dir_.write("b.zek", "rule: { <\"b\" ;\n"),
                                 dir_.write("c.zek", "rule: { <\"c\"> } = Cc;\n")};
  for (std::string const& source : sources) blackboard_.inputs.add_file(source);
  std::string const target = dir_.file("d.dom");
  compiler::OriginalFileGuard guard(target);
  zentak_test::LogCapture log(qor::wlog::kCompiler);
  EXPECT_FALSE(compiler::build_domain_file(blackboard_, guard, blackboard_.inputs, -1, true));
  EXPECT_EQ(log.count(qor::wlog::kDebug, "Error's in syntax ..."), 1);
  // The failing source is logged as compiled exactly once, and the source after it is never
  // reached.
  EXPECT_EQ(log.count(qor::wlog::kInfo, "Compiling: " + fs::canonical(sources[1]).string()), 1);
  EXPECT_EQ(log.count(qor::wlog::kInfo, "Compiling: " + fs::canonical(sources[2]).string()), 0);
  EXPECT_EQ(blackboard_.domain_database, nullptr);
  // No domain file is written when the build fails.
  EXPECT_FALSE(fs::exists(target));
}

TEST_F(BuildPassTest, UnitTestsOnlyWhenAsked) {
  EXPECT_FALSE(compiler::can_execute_unit_test(blackboard_));
  compiler::OriginalFileGuard guard(dir_.file("d.dom"));
  // A run that was not asked for still reports success.
  EXPECT_TRUE(compiler::run_unit_test_if_requested(blackboard_, guard, blackboard_.inputs));
  compiler::Blackboard asked(qor::convert_string_to_api_options(R"({"unit_test":"true"})"));
  EXPECT_TRUE(compiler::can_execute_unit_test(asked));
}

TEST(MakeAttributeValueTest, MarksJson) {
  EXPECT_EQ(compiler::make_attribute_value(R"({"a":1})"),
            (std::pair<std::string, std::string>{"__json__", R"({"a":1})"}));
}

}  // namespace
