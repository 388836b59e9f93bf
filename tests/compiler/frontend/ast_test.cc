/*
 * Tests the AST node types and the ast::Visitor walk. The Statement and RuleElement variants must
 * keep their alternative order, and the operator enumerators must keep their values. nested_root
 * builds a rule inside a priority group inside two namespaces, and inner_capture digs out the
 * capture in that rule's group. The copy test and both visitor tests change or record this tree. A
 * visitor type supplies enter overloads that return whether to descend, plus optional leave
 * overloads, and Visitor calls only the overloads the type has.
 */
#include "compiler/frontend/ast.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/ast_builder.h"

namespace {

namespace node = qor::compiler::ast::node;
using namespace zentak_test;  // NOLINT: the builder functions

TEST(AstTest, AlternativeIndexesAndOperatorValues) {
  // which() gives the index of the held alternative, so these checks fix the order of the
  // variant's types.
  EXPECT_EQ(node::Statement(node::Lexicon()).which(), 0);
  EXPECT_EQ(node::Statement(node::Rule()).which(), 1);
  EXPECT_EQ(node::Statement(node::Namespace()).which(), 2);
  EXPECT_EQ(node::Statement(node::Instance()).which(), 3);
  EXPECT_EQ(node::Statement(node::PriorityGroup()).which(), 4);
  EXPECT_EQ(node::Statement(node::Variable()).which(), 5);
  EXPECT_EQ(node::Statement(node::AnnotationDefinition()).which(), 6);
  EXPECT_EQ(node::Statement(node::StatementDecorator()).which(), 7);

  EXPECT_EQ(node::RuleElement(node::RuleCapture()).which(), 0);
  EXPECT_EQ(node::RuleElement(node::RuleToken()).which(), 1);
  EXPECT_EQ(node::RuleElement(node::RuleConcept()).which(), 2);
  EXPECT_EQ(node::RuleElement(node::RuleGroup()).which(), 3);
  EXPECT_EQ(node::RuleElement(node::RuleOperator()).which(), 4);

  static_assert(sizeof(node::RuleOperator::Type) == 4, "stored in 32 bits");
  EXPECT_EQ(node::RuleOperator().type, node::RuleOperator::none);
  std::vector<node::RuleOperator::Type> const types = {
      node::RuleOperator::gap,      node::RuleOperator::alternative,  node::RuleOperator::adjacent,
      node::RuleOperator::shortest, node::RuleOperator::longest,      node::RuleOperator::gap_shortest,
      node::RuleOperator::any_gap};
  // gap through any_gap are numbered 1 to 7 in this order, which leaves 0 for none.
  for (std::size_t i = 0; i < types.size(); ++i) EXPECT_EQ(types[i], static_cast<int>(i) + 1);
}

node::Root nested_root() {
  node::PriorityGroup chain;
  chain.statements.push_back(
      rule(cap({tok("a"), op(node::RuleOperator::gap), grp({cap({tok("b")}, "Inner")})}, "Outer"), 2));
  node::Namespace inner{"inner", {chain}};
  node::Namespace outer{"outer", {inner}};
  return node::Root{{outer}};
}

node::RuleCapture& inner_capture(node::Root& root) {
  auto& outer = boost::get<node::Namespace>(root.statements[0]);
  auto& inner = boost::get<node::Namespace>(outer.statements[0]);
  auto& chain = boost::get<node::PriorityGroup>(inner.statements[0]);
  auto& body = boost::get<node::Rule>(chain.statements[0]).body;
  auto& group = boost::get<node::RuleGroup>(body.elements[2]);
  return boost::get<node::RuleCapture>(group.elements[0]);
}

TEST(AstTest, CopyIsDeep) {
  node::Root original = nested_root();
  // Copying the Root must duplicate every nested statement and element, so the edits below change
  // only the copy.
  node::Root copy = original;
  inner_capture(copy).target.set_uri("Changed");
  boost::get<node::RuleToken>(inner_capture(copy).elements[0]).literal = "z";
  EXPECT_EQ(inner_capture(original).target.uri(), "Inner");
  EXPECT_EQ(*boost::get<node::RuleToken>(inner_capture(original).elements[0]).literal, "b");
  EXPECT_EQ(inner_capture(copy).target.uri(), "Changed");
}

// Records the walk; refuses to enter captures named "Skip".
struct Recorder {
  bool enter(node::Namespace const& n) { return log("+ns " + n.name); }
  void leave(node::Namespace const& n) { log("-ns " + n.name); }
  bool enter(node::PriorityGroup const&) { return log("+chain"); }
  bool enter(node::Rule const& r) { return log("+rule " + std::to_string(r.line)); }
  // The capture is logged before the check, so a skipped capture still appears. Returning false
  // keeps its elements from being visited.
  bool enter(node::RuleCapture const& c) {
    log("+cap " + c.target.uri());
    return c.target.uri() != "Skip";
  }
  void leave(node::RuleCapture const& c) { log("-cap " + c.target.uri()); }
  bool enter(node::RuleToken const& t) { return log("tok " + *t.literal); }
  bool enter(node::RuleGroup const&) { return log("+grp"); }
  // Returns true so that each enter overload can log and descend in a single expression.
  bool log(std::string text) {
    events.push_back(std::move(text));
    return true;
  }
  std::vector<std::string> events;
};

TEST(AstTest, VisitorWalksDepthFirstAndHonoursEnter) {
  node::Root root = nested_root();
  auto& chain = boost::get<node::PriorityGroup>(
      boost::get<node::Namespace>(boost::get<node::Namespace>(root.statements[0]).statements[0])
          .statements[0]);
  // A second rule in the same chain, whose capture Recorder refuses to enter.
  chain.statements.push_back(rule(cap({tok("hidden")}, "Skip"), 5));

  Recorder recorder;
  qor::compiler::ast::Visitor<Recorder> const visitor(recorder);
  node::Root const& constant = root;
  visitor.walk(constant);
  // Operators and the Root itself are not logged, and leave events appear only for namespaces and
  // captures. Skip is entered and left, but its token is never visited.
  EXPECT_EQ(recorder.events,
            (std::vector<std::string>{"+ns outer", "+ns inner", "+chain", "+rule 2", "+cap Outer",
                                      "tok a", "+grp", "+cap Inner", "tok b", "-cap Inner",
                                      "-cap Outer", "+rule 5", "+cap Skip", "-cap Skip",
                                      "-ns inner", "-ns outer"}));
}

// The mutable walk hands out non-const nodes.
struct Renamer {
  // Only captures are handled; the walk passes other node kinds without calling anything on
  // Renamer.
  bool enter(node::RuleCapture& c) {
    c.target.set_uri(c.target.uri() + "!");
    return true;
  }
};

TEST(AstTest, MutableVisitorChangesTheTree) {
  node::Root root = nested_root();
  Renamer renamer;
  // Walking a non-const root lets enter change the nodes in place.
  qor::compiler::ast::Visitor<Renamer>(renamer).walk(root);
  EXPECT_EQ(inner_capture(root).target.uri(), "Inner!");
  node::RuleElement element = cap({cap({}, "x")}, "y");
  // Visitor also serves as a boost static visitor on a single element and still descends into the
  // nested capture, renaming the outer one first.
  boost::apply_visitor(qor::compiler::ast::Visitor<Renamer>(renamer), element);
  auto const& outer = boost::get<node::RuleCapture>(element);
  EXPECT_EQ(outer.target.uri(), "y!");
  EXPECT_EQ(boost::get<node::RuleCapture>(outer.elements[0]).target.uri(), "x!");
}

}  // namespace
