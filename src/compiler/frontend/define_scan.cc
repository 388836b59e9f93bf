#include "compiler/frontend/define_scan.h"

#include "compiler/frontend/blackboard.h"
#include "compiler/frontend/column_index.h"
#include "compiler/frontend/define_parser.h"
#include "compiler/frontend/grammar_context.h"
#include "compiler/frontend/results.h"

namespace qor {
namespace compiler {

SourceParseResult parse_variable_data(Blackboard& blackboard, std::string const& text,
                                      std::string const& /*filename*/) {
  DefineParser const parser;
  Skipper const skipper;
  SourceParseResult result;
  SourceIterator first(text.begin());
  SourceIterator const last(text.end());
  get_ctx().reset(first, &blackboard, nullptr);
  blackboard.error_info->reset();
  // What follows the last define is not looked at.
  qi::phrase_parse(first, last, parser, skipper, result.root);
  // The thread keeps nothing of the text it read.
  get_ctx().input_columns = ColumnIndex(text.begin());
  result.ok = !results::has_errors();
  result.diagnostics = results::sinks();
  return result;
}

}  // namespace compiler
}  // namespace qor
