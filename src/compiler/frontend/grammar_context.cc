/*
 * Defines each thread's parser context and the free functions that read or change it. reset
 * prepares the parse of one source, and set_input_stream_type keeps normalize_entry in step with
 * the lexicon stream. NestingLevel counts open brackets in the same context and stops the parse
 * past kMaxDepth. The blackboard queries give defaults when no blackboard is bound.
 */
#include "compiler/frontend/grammar_context.h"

#include "compiler/frontend/blackboard.h"
#include "compiler/frontend/diagnostics.h"
#include "compiler/frontend/parse_exception.h"
#include "compiler/frontend/source_position.h"

namespace qor {
namespace compiler {

thread_local ThreadLocalGrammarContext gr_ctx;

void ThreadLocalGrammarContext::reset(SourceIterator start, Blackboard* blackboard_in,
                                      std::shared_ptr<IOptions> const& /*options*/) {
  // Line and column counts start afresh for each source, while the message map and the nesting
  // depth carry over.
  input_start = start;
  input_columns = ColumnIndex(start.base());
  written_source = nullptr;
  normalize_entry = false;
  blackboard = blackboard_in;
  input_stream_type = no_stream;
}

void ThreadLocalGrammarContext::set_blackboard(Blackboard* blackboard_in) {
  blackboard = blackboard_in;
}

void ThreadLocalGrammarContext::set_input_stream_type(text_stream_type type) {
  input_stream_type = type;
  // The flag is recomputed on every call, so a later literal or stem stream clears what a
  // normalised one set.
  normalize_entry = type == normalized_literal || type == normalized_stem || type == component ||
                    type == head;
}

text_stream_type ThreadLocalGrammarContext::get_input_stream_type() const {
  return input_stream_type;
}

NestingLevel::NestingLevel(SourceIterator bracket) {
  // With 128 levels open, the 129th bracket throws before the increment, so no destructor runs for
  // it and the count stays balanced as the open levels unwind.
  if (gr_ctx.nesting_depth == kMaxDepth) {
    auto const location = get_location(SourceRange(bracket, bracket));
    compiler_error("Nesting too deep, more than 128 levels.", location.first, location.second, "",
                   0);
    throw ParseException();
  }
  ++gr_ctx.nesting_depth;
}

NestingLevel::~NestingLevel() { --gr_ctx.nesting_depth; }

ThreadLocalGrammarContext& get_ctx() { return gr_ctx; }

ThreadLocalGrammarContext* get_ctx_ptr() { return &gr_ctx; }

std::string const& get_current_parser_filename() {
  static std::string const not_set = "finename_notset";
  Blackboard const* const blackboard = gr_ctx.blackboard;
  return blackboard == nullptr ? not_set : blackboard->source_filename();
}

text_stream_type get_current_parser_input_stream_type() { return gr_ctx.input_stream_type; }

bool get_parser_normalize_entry() { return gr_ctx.normalize_entry; }

bool get_parser_strict() { return gr_ctx.blackboard != nullptr && gr_ctx.blackboard->is_strict; }

bool use_raw_lexicon_entries() {
  return gr_ctx.blackboard != nullptr && gr_ctx.blackboard->raw_entries;
}

Diagnostics& get_parser_diagnostics() { return gr_ctx.diagnostics; }

parser::ErrorHandlerImpl& get_error_handler() { return gr_ctx.error_handler; }

bool reset_lexicon_input_fn() {
  // Going through the setter also clears a normalize_entry flag left by the previous statement.
  gr_ctx.set_input_stream_type(literal);
  return true;
}

bool set_global_lexicon_input_stream_type(AttributeList const& attributes, std::int32_t line,
                                          std::int32_t column) {
  std::string const& input = get_attribute(attributes, "input");
  if (input.empty()) return true;
  // An unknown name gives no_stream, which stays the stream after the error below.
  gr_ctx.set_input_stream_type(get_stream_type(input));
  if (gr_ctx.input_stream_type != no_stream) return true;
  // "canonical" is accepted although the message leaves it out.
  compiler_error(
      "Invalid lexicon input type, [ literal, stem, normalized_literal, normalized_stem, "
      "component, head ]",
      line, column, "", 0);
  return false;
}

}  // namespace compiler
}  // namespace qor
