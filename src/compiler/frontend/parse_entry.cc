#include "compiler/frontend/parse_entry.h"

#include "compiler/frontend/blackboard.h"
#include "compiler/frontend/check_function_attributes.h"
#include "compiler/frontend/column_index.h"
#include "compiler/frontend/domain_parser.h"
#include "compiler/frontend/error_handler.h"
#include "compiler/frontend/grammar_context.h"
#include "compiler/frontend/parse_exception.h"
#include "compiler/frontend/results.h"
#include "foundation/options.h"

namespace qor {
namespace compiler {

namespace {

std::shared_ptr<Blackboard> strict_blackboard() {
  auto options = std::make_shared<Options>();
  options->add("strict", "true");
  return std::make_shared<Blackboard>(options);
}

// Runs the start rule over the whole text; what follows the statements read
// is passed over by the skipper and otherwise left alone.
bool parse_statements(std::string const& text, ast::node::Root& root) {
  DomainParser const parser;
  Skipper const skipper;
  SourceIterator first(text.begin());
  SourceIterator const last(text.end());
  return qi::phrase_parse(first, last, parser, skipper, root);
}

}  // namespace

SourceParseResult parse_zentak_source(Blackboard& blackboard, std::string const& text,
                                      std::string const& /*filename*/,
                                      std::shared_ptr<IOptions> options,
                                      WrittenSource const* written) {
  SourceParseResult result;
  get_ctx().reset(SourceIterator(text.begin()), &blackboard, options);
  get_ctx().written_source = written;
  // The thread's context must not keep the caller's map, nor what it read
  // of the text, past the call.
  struct Forget {
    ~Forget() {
      ThreadLocalGrammarContext& context = get_ctx();
      context.written_source = nullptr;
      context.input_columns = ColumnIndex(context.input_start.base());
    }
  } const forget;
  try {
    parse_statements(text, result.root);
    check_function_attributes(result.root);
  } catch (ParseException const&) {
    // Its diagnostic is filed; the statements read so far stay.
  }
  result.ok = !results::has_errors();
  result.diagnostics = results::sinks();
  return result;
}

namespace unit_test {

TestParseResult parse_data(std::string const& text, std::string const& filename) {
  std::shared_ptr<Blackboard> const blackboard = strict_blackboard();
  // The blackboard dies with this call: the thread must not keep it.
  struct Unbind {
    ~Unbind() { get_ctx().set_blackboard(nullptr); }
  } const unbind;
  get_ctx().reset(SourceIterator(text.begin()), blackboard.get(), nullptr);
  blackboard->set_source_filename(filename);

  TestParseResult result;
  bool const matched = parse_statements(text, result.root);
  check_function_attributes(result.root);
  result.ok = matched;
  if (results::has_errors()) {
    result.ok = false;
    result.errors = collect_formatted_errors(results::sinks());
  }
  return result;
}

TestParseResult parse_data(std::string const& text) { return parse_data(text, ""); }

std::shared_ptr<Blackboard> set_context(std::string const& text, std::string const& filename) {
  std::shared_ptr<Blackboard> blackboard = strict_blackboard();
  get_ctx().reset(SourceIterator(text.begin()), blackboard.get(), nullptr);
  blackboard->set_source_filename(filename);
  return blackboard;
}

}  // namespace unit_test
}  // namespace compiler
}  // namespace qor
