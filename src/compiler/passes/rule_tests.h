// The rule-test runner: after a build with the option "unit_test" it walks
// every source again, checks that each concept a rule refers to exists in the
// project or its dependencies, runs the tests written before each rule
// against the domain just built (through the public class wrapper) and
// reports every outcome as a diagnostic of the source, with one summary note
// at the end.
//
//   auto runner = get_visitor_statement_decorator(blackboard);
//   runner->open(path); runner->collect(root); runner->close(path);
//   runner->finalize();

#ifndef ZENTAK_COMPILER_PASSES_RULE_TESTS_H_
#define ZENTAK_COMPILER_PASSES_RULE_TESTS_H_

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "compiler/frontend/ast.h"
#include "compiler/frontend/domain_builder_interface.h"
#include "compiler/passes/test_decorators.h"
#include "zentak/analyzer.h"
#include "zentak/domain.h"

namespace qor {
namespace compiler {

class Blackboard;

// Collects the URI of every concept a rule refers to, at any depth, with its
// first reference in source order; a capture's target is no reference.
struct RuleConceptsVisitor {
  bool enter(ast::node::RuleConcept const& concept_ref);

  std::map<std::string, ast::node::RuleConcept const*> concepts;
};

// The analyzer the tests run on: the compile language ("generic" read as
// "english") with rule debug information and the compiler's results filter.
// Throws what the class wrapper throws.
zentak::analyzer::Analyzer make_analyzer(Blackboard const& context);

// Appends the domain file being built to the blackboard's test domains and
// loads them all in order with the blackboard's engine; none without one.
std::vector<zentak::domain::Domain> make_test_domain_collection(Blackboard& context);

// "Sentence" and the concepts of `domains` and of the domains they depend
// on, each domain file read once.
std::set<std::string> make_available_concept(Blackboard const& context,
                                             std::vector<zentak::domain::Domain> const& domains);

// Adds the concepts and imports of `domain`, then recurses into its
// dependencies, unless its file is in `seen`.
void add_available(Blackboard const& context, zentak::domain::Domain const& domain,
                   std::set<std::string>& seen, std::set<std::string>& available);

class StatementDecorators : public DomainBuilderInterface {
 public:
  // Makes the test domains, then the available concepts; throws what the
  // class wrapper throws. The test analyzer is made when the first test
  // runs: a compile without "language" has no analyzer to make, yet its
  // concept checks must still run.
  explicit StatementDecorators(Blackboard& context);

  void open(std::string const& path) override;
  void collect(ast::node::Root const& root) override;
  void close(std::string const& path) override;
  // Files the application note "TestResult: <all> rules, <tested> tests,
  // <failed> failed".
  void finalize() override;

  // Checks the concepts of `rule` and runs the tests pending for it.
  void test(ast::node::Rule const& rule);
  // Files error 2048 for every concept of `rule` that is not available.
  void check_concpet_dependencies(ast::node::Rule const& rule);

  // Reads 0 for a key never counted.
  std::int32_t counter(std::string const& key) const;

 private:
  // Runs one test; true when it failed.
  bool run(ast::node::Rule const& rule, std::string const& location, TestCase& test_case);

  std::vector<TestCase> tests_;
  Blackboard& context_;
  std::optional<zentak::analyzer::Analyzer> analyzer_;
  std::vector<zentak::domain::Domain> domains_;
  std::set<std::string> available_;
  std::string debug_id_;
  std::map<std::string, std::int32_t> counters_;
};

std::shared_ptr<DomainBuilderInterface> get_visitor_statement_decorator(Blackboard& context);

}  // namespace compiler
}  // namespace qor

#endif  // ZENTAK_COMPILER_PASSES_RULE_TESTS_H_
