// Lines and columns of positions in a rule source, the fallback that reports
// text no statement accepts, and left-padding of texts.
//
// Columns are counted as column_index.h says: bytes from 1, with tab stops
// every 4 (1, 5, 9, ...), from just after the nearest line feed or carriage
// return before the position.

#ifndef ZENTAK_COMPILER_FRONTEND_SOURCE_POSITION_H_
#define ZENTAK_COMPILER_FRONTEND_SOURCE_POSITION_H_

#include <cstdint>
#include <string>
#include <utility>

#include <boost/range/iterator_range_core.hpp>

#include "compiler/frontend/source_iterator.h"

namespace qor {
namespace compiler {

using SourceRange = boost::iterator_range<SourceIterator>;

// The line and column of `position` in `text`, lines broken as the parser
// breaks them.
std::pair<std::int32_t, std::int32_t> text_location(std::string const& text,
                                                    std::string::const_iterator position);

// The column in the file of `position` in the text the calling thread
// parses (grammar context): counted from its parse start, or in the file
// when the text is one with substituted variables (WrittenSource). The
// thread's context keeps what it read of the text for the next positions.
std::int32_t source_column(SourceIterator position);

// The line and, as source_column gives it, the column of the first
// character of `range`.
std::pair<std::int32_t, std::int32_t> get_location(SourceRange const& range);

// Files `message` with the first line of `range` (cut at its first line
// feed, a carriage return before it kept) as context, at the range's start,
// unless the compilation already has an error: one problem must not cascade
// into reports about all the text after it. Always false, so the grammar
// refuses the text.
bool invalid_statement(SourceRange const& range, std::string message);

// `text` preceded by blanks up to `width` + 1 bytes; a longer text is
// returned unchanged.
std::string indent_line(int width, std::string text);

}  // namespace compiler
}  // namespace qor

#endif  // ZENTAK_COMPILER_FRONTEND_SOURCE_POSITION_H_
