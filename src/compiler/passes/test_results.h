// The verdict and report of one rule test: the concepts found in the analysed
// test sentence, their comparison with the test's expectations, and the
// diagnostics that report the outcome at the test's "@test" decorator.

#ifndef ZENTAK_COMPILER_PASSES_TEST_RESULTS_H_
#define ZENTAK_COMPILER_PASSES_TEST_RESULTS_H_

#include <string>
#include <utility>
#include <vector>

#include "compiler/frontend/ast.h"
#include "compiler/passes/test_decorators.h"
#include "zentak/common.h"

namespace qor {
namespace compiler {

class Blackboard;

// The text a found concept covers and its identifier (make_string_identifier
// without the quote folding).
struct TokenData {
  std::string text;
  std::string identifier;
};

// The concepts of an analysed document other than "Sentence", in document
// order, each with the tokens it covers.
class CollectConcepts {
 public:
  using Found = std::vector<std::pair<zentak::common::Concept, TokenData>>;

  // Adds the concepts of `sentences` (nested sentences included).
  void visit_all(zentak::common::RawPtrList<zentak::common::Annotation> const& sentences);

  Found const& concepts() const { return concepts_; }

 private:
  void visit_sentence(zentak::common::Sentence const& sentence);

  Found concepts_;
};

// Gives every item with an empty uri `uri`.
void set_default_uri(std::vector<ExpectedResult>& items, std::string const& uri);

// True at the first not-expected URI that a found concept has; that item
// alone gets a message.
bool check_for_not_expected_results(ast::node::Rule const& rule,
                                    std::vector<NotExpectedResult>& items,
                                    CollectConcepts const& found);

// Marks the items that a found concept settles: same URI ("zek::filter"
// also takes any URI that begins with it) and identifier, and, when
// `location` is not empty and the concept names its producing rules, produced
// by the rule at `location` (debug id + ":" + line). Remarks on near misses
// go to the items' messages.
void collect_results(ast::node::Rule const& rule, std::string const& location,
                     std::vector<ExpectedResult>& items, CollectConcepts const& found);

// True when some item is not found.
bool check_for_errors(std::vector<ExpectedResult> const& items);

// "(ok)" or "(failed)".
char const* status_msg(bool ok);

// Files the outcome of `test` at its "@test" decorator: notes (code 1024) when
// it passed, errors (code 512) when it failed, and each item's remarks as
// warnings (code 512).
void LOG_TEST_RESULTS(Blackboard const& context, bool failed, std::string const& location,
                      TestCase const& test);

// Files the item's messages as warnings with code 512 at the "@test"
// decorator of `test`.
void add_test_diagnostics(TestCase const& test, ExpectedResult const& item);

}  // namespace compiler
}  // namespace qor

#endif  // ZENTAK_COMPILER_PASSES_TEST_RESULTS_H_
