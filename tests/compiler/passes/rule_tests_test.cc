#include "compiler/passes/rule_tests.h"

#include <set>
#include <string>

#include <gtest/gtest.h>

#include "support/ast_builder.h"
#include "support/compiler_blackboard.h"

namespace {

using namespace zentak_test;  // NOLINT: the builder functions

TEST(RuleConceptsVisitorTest, ReferencesAtAnyDepthButNotCaptureTargets) {
  qor::compiler::RuleConceptsVisitor visitor;
  auto const r = rule(cap({con("Person", {con("Name"), tok("x")}),
                           grp({cap({con("City")}, "Place"), op(ast::RuleOperator::alternative),
                                tok("y")}),
                           con("Name")},
                          "Target"),
                      3);
  qor::compiler::ast::Visitor<qor::compiler::RuleConceptsVisitor>{visitor}(r);
  EXPECT_EQ(visitor.concepts, (std::set<std::string>{"City", "Name", "Person"}));
}

TEST(RuleTestDomainsTest, WithoutEngineTheBuiltDomainIsListedButNothingIsLoaded) {
  BoundBlackboard const bound;
  bound->domain_file = "/tmp/x/tests.dom";
  bound->test_domains = {"other.dom"};
  auto const domains = qor::compiler::make_test_domain_collection(*bound.blackboard);
  EXPECT_TRUE(domains.empty());
  EXPECT_EQ(bound->test_domains, (std::vector<std::string>{"other.dom", "/tmp/x/tests.dom"}));
  EXPECT_EQ(qor::compiler::make_available_concept(*bound.blackboard, domains),
            std::set<std::string>{"Sentence"});
}

}  // namespace
