// The parser state of one thread: the message map and error handler that
// the grammars bind to, the start of the text being parsed, the compiler
// blackboard the thread works for, and the input stream of the lexicon
// statement being read. The grammars, their actions and the filing
// functions reach the compilation through it.
//
// A grammar object registers its messages and binds its handler in the
// context of the thread that constructs it, so it belongs to that thread.

#ifndef ZENTAK_COMPILER_FRONTEND_GRAMMAR_CONTEXT_H_
#define ZENTAK_COMPILER_FRONTEND_GRAMMAR_CONTEXT_H_

#include <cstdint>
#include <memory>
#include <string>

#include "compiler/frontend/column_index.h"
#include "compiler/frontend/error_handler.h"
#include "compiler/frontend/parser_messages.h"
#include "compiler/frontend/source_iterator.h"
#include "foundation/attribute_string.h"
#include "foundation/text_stream_type.h"

namespace qor {

class IOptions;

namespace compiler {

class Blackboard;
class WrittenSource;

class ThreadLocalGrammarContext {
 public:
  // Prepares the parse of one source: lines and columns count from `start`
  // (no written source), `blackboard` is bound, and no lexicon input stream is set (no_stream)
  // until a lexicon statement names one. The options are not kept, and the
  // message map stays.
  void reset(SourceIterator start, Blackboard* blackboard,
             std::shared_ptr<IOptions> const& options);

  // Binds the thread to `blackboard` (not owned; it must outlive every use
  // of this context, or be unbound with null first).
  void set_blackboard(Blackboard* blackboard);

  // Also sets `normalize_entry` for the normalised, component and head
  // streams, whose entries are normalised before they are compiled.
  void set_input_stream_type(text_stream_type type);
  text_stream_type get_input_stream_type() const;

  // Grows as grammars are constructed in this thread; never emptied.
  Diagnostics diagnostics;
  parser::ErrorHandlerImpl error_handler;
  // Set through reset, which also starts input_columns afresh.
  SourceIterator input_start;
  // The columns of the text from input_start on, read as far as positions
  // have been asked for (source_column).
  ColumnIndex input_columns;
  // Set while a text with substituted variables is parsed, null otherwise:
  // diagnostics give the columns of the file it maps back to.
  WrittenSource const* written_source = nullptr;
  bool normalize_entry = false;
  Blackboard* blackboard = nullptr;
  text_stream_type input_stream_type = literal;
  // Brackets open around the position being read (NestingLevel).
  int nesting_depth = 0;
};

// One open bracket of the text being parsed, counted in the thread's
// context while its contents are read, whatever grammar reads them. The
// grammars recurse once or more per bracket, so the bound keeps deeply
// nested input from exhausting the stack.
class NestingLevel {
 public:
  static constexpr int kMaxDepth = 128;

  // Opens a level for the bracket at `bracket`. Opening level 129 instead
  // files "Nesting too deep, more than 128 levels." at the bracket's line
  // and column and raises ParseException, which abandons the parse.
  explicit NestingLevel(SourceIterator bracket);
  ~NestingLevel();

  NestingLevel(NestingLevel const&) = delete;
  NestingLevel& operator=(NestingLevel const&) = delete;
};

// The calling thread's context, made on first use in the thread and
// destroyed with it.
extern thread_local ThreadLocalGrammarContext gr_ctx;

ThreadLocalGrammarContext& get_ctx();
ThreadLocalGrammarContext* get_ctx_ptr();

// The bound blackboard's current source, or "finename_notset" when none is
// bound.
std::string const& get_current_parser_filename();
text_stream_type get_current_parser_input_stream_type();
bool get_parser_normalize_entry();

// The bound blackboard's flags; false when none is bound.
bool get_parser_strict();
bool use_raw_lexicon_entries();

Diagnostics& get_parser_diagnostics();
parser::ErrorHandlerImpl& get_error_handler();

// At the start of a lexicon statement: the literal stream until its
// attributes say otherwise. Always true.
bool reset_lexicon_input_fn();

// Reads the attribute "input" of a lexicon statement. Without one the list
// is accepted and the stream stays; a stream name sets the stream; any other
// value sets no_stream, files the error "Invalid lexicon input type, [ ... ]"
// at `line` and `column` (where the list begins) and refuses the list
// (false).
bool set_global_lexicon_input_stream_type(AttributeList const& attributes, std::int32_t line,
                                          std::int32_t column);

}  // namespace compiler
}  // namespace qor

#endif  // ZENTAK_COMPILER_FRONTEND_GRAMMAR_CONTEXT_H_
