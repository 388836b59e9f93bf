// The walk of the stem analytics over one parsed source, for
// ast::Visitor<StemCheckerVisitor>: each lexicon's entries go to the checker
// of its input stream, and each stem a rule token tests to a stem checker.
//
//   StemCheckerVisitor state(blackboard);
//   ast::Visitor<StemCheckerVisitor>(state).walk(root);
//
// A decorator "@stem: <text>" turns checking off for the statements after
// it, in walk order, unless its text is exactly "on", which turns it back on.

#ifndef ZENTAK_COMPILER_PASSES_STEM_CHECKER_VISITOR_H_
#define ZENTAK_COMPILER_PASSES_STEM_CHECKER_VISITOR_H_

#include <memory>

#include "compiler/frontend/ast.h"
#include "compiler/passes/lexicon_checker.h"

namespace qor {
namespace compiler {

class Blackboard;

namespace analytics {

class StemCheckerVisitor {
 public:
  // `blackboard` is the one bound to the calling thread; it must outlive the
  // visitor.
  explicit StemCheckerVisitor(Blackboard& blackboard) : blackboard_(blackboard) {}

  bool enter(ast::node::StatementDecorator const& decorator);
  // stem, lemma: CheckLexiconStem; normalized_stem, normalized_lemma:
  // CheckLexiconNormalizedStem; any other stream: CheckLexiconNone.
  bool enter(ast::node::Lexicon const& lexicon);
  bool enter(ast::node::RuleToken const& token);

 private:
  // Made on the first token that tests a stem.
  std::shared_ptr<ILexiconChecker> token_checker_;
  // The checker of the lexicon being visited.
  std::shared_ptr<ILexiconChecker> lexicon_checker_;
  bool enabled_ = true;
  Blackboard& blackboard_;
};

}  // namespace analytics
}  // namespace compiler
}  // namespace qor

#endif  // ZENTAK_COMPILER_PASSES_STEM_CHECKER_VISITOR_H_
