/*
 * Sends each lexicon's entries, and each stem a rule token tests, to a lexicon checker, while
 * "@stem" decorators switch checking off and on in walk order.
 */
#include "compiler/passes/stem_checker_visitor.h"

#include "compiler/passes/input_stream.h"

namespace qor {
namespace compiler {
namespace analytics {

bool StemCheckerVisitor::enter(ast::node::StatementDecorator const& decorator) {
  // Only the "stem" keyword counts here; any text other than exactly "on" turns checking off until
  // the next such decorator.
  if (decorator.keyword == "stem") enabled_ = decorator.text == "on";
  return false;
}

bool StemCheckerVisitor::enter(ast::node::Lexicon const& lexicon) {
  if (!enabled_) return false;
  switch (input_stream::lexicon_stream_type(lexicon)) {
    case stem:
      lexicon_checker_ = std::make_shared<CheckLexiconStem>(blackboard_);
      break;
    case normalized_stem:
      lexicon_checker_ = std::make_shared<CheckLexiconNormalizedStem>(blackboard_);
      break;
    default:
      lexicon_checker_ = std::make_shared<CheckLexiconNone>();
      break;
  }
  // An entry without a normalised form passes its text for both arguments.
  for (ast::node::LexiconEntry const& entry : lexicon.entries) {
    (*lexicon_checker_)(entry.line(), entry.column, entry.text,
                        entry.normalized ? *entry.normalized : entry.text);
  }
  return false;
}

bool StemCheckerVisitor::enter(ast::node::RuleToken const& token) {
  if (!enabled_ || !token.stem) return false;
  // Made once and reused for every later stem token of this walk.
  if (!token_checker_) token_checker_ = std::make_shared<CheckLexiconStem>(blackboard_);
  (*token_checker_)(static_cast<std::int32_t>(token.location.position()), token.column,
                    *token.stem, *token.stem);
  return false;
}

}  // namespace analytics
}  // namespace compiler
}  // namespace qor
