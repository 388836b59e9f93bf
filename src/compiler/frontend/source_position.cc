/*
 * Turns positions in a rule source into line and column numbers, and files a statement error.
 * Columns come from the thread's written source when one is set, otherwise from the context's
 * column index over the input. invalid_statement files an error only while the bound store holds
 * no error record yet.
 */
#include "compiler/frontend/source_position.h"

#include <algorithm>
#include <iterator>

#include "compiler/frontend/column_index.h"
#include "compiler/frontend/diagnostics.h"
#include "compiler/frontend/grammar_context.h"
#include "compiler/frontend/results.h"
#include "compiler/frontend/written_source.h"

namespace qor {
namespace compiler {

std::pair<std::int32_t, std::int32_t> text_location(std::string const& text,
                                                    std::string::const_iterator position) {
  SourceIterator const begin(text.begin());
  SourceIterator at = begin;
  // The line-counting iterator is stepped forward from the text's start, so the cost grows with
  // the offset.
  std::advance(at, position - text.begin());
  return {static_cast<std::int32_t>(at.position()),
          ColumnIndex(text.begin(), position).column(position)};
}

std::int32_t source_column(SourceIterator position) {
  ThreadLocalGrammarContext& context = get_ctx();
  if (context.written_source != nullptr) {
    // The written source is asked by byte offset from the start of the input.
    return context.written_source->column(
        static_cast<std::size_t>(position.base() - context.input_start.base()));
  }
  // The index is first brought up to this position and then asked for its column.
  context.input_columns.read_to(position.base());
  return context.input_columns.column(position.base());
}

std::pair<std::int32_t, std::int32_t> get_location(SourceRange const& range) {
  return {static_cast<std::int32_t>(range.begin().position()), source_column(range.begin())};
}

bool invalid_statement(SourceRange const& range, std::string message) {
  std::string line(range.begin().base(), range.end().base());
  // Keeps the statement's first line only. Without a newline, find gives npos and min keeps the
  // whole text.
  line.erase(std::min(line.find('\n'), line.size()));
  // Once any error is recorded, later invalid statements still return false but add no message.
  if (!results::has_errors()) {
    auto const [line_number, column] = get_location(range);
    compiler_error(std::move(message), line_number, column, line, 0);
  }
  return false;
}

std::string indent_line(int width, std::string text) {
  auto const wanted = static_cast<std::size_t>(std::max(width + 1, 0));
  // Left-pads to width plus one characters: width 3 and text ab give two spaces, then ab. A width
  // of -1 or less pads nothing.
  if (text.size() < wanted) text.insert(0, wanted - text.size(), ' ');
  return text;
}

}  // namespace compiler
}  // namespace qor
