// The file behind a parsed text in which the variable pass replaced
// references "${name}" by values of other lengths: diagnostics give the
// columns of the file, not those of the text the grammar read. Values hold
// no line breaks, so lines agree in both.
//
//   ResolveLocationResult resolved = resolve_variables(file, table);
//   WrittenSource const written(file, resolved.locations);
//   written.column(offset_in_resolved_text);

#ifndef ZENTAK_COMPILER_FRONTEND_WRITTEN_SOURCE_H_
#define ZENTAK_COMPILER_FRONTEND_WRITTEN_SOURCE_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "compiler/frontend/column_index.h"
#include "compiler/frontend/resolve_location_result.h"

namespace qor {
namespace compiler {

class WrittenSource {
 public:
  using Locations = decltype(ast::node::ResolveLocationResult::locations);

  // `file` is the text as written; `locations` the offset map that its
  // substitution returned: the start entry, then for each value the offset
  // of the byte before it (with the variable's name) and of its last byte
  // (with the running difference between reference and value lengths).
  WrittenSource(std::string file, Locations const& locations);
  // The index reads the file in place.
  WrittenSource(WrittenSource const&) = delete;
  WrittenSource& operator=(WrittenSource const&) = delete;

  // The column in the file of the byte at `offset` in the resolved text;
  // the bytes of a value all have the column of their reference's "$".
  std::int32_t column(std::size_t offset) const;

 private:
  // One value: the resolved bytes [begin, end) stand for the bytes
  // [written_begin, written_end) of the file, its reference.
  struct Substitution {
    std::size_t begin;
    std::size_t end;
    std::size_t written_begin;
    std::size_t written_end;
  };

  std::string file_;
  ColumnIndex columns_;
  // In text order.
  std::vector<Substitution> substitutions_;
};

}  // namespace compiler
}  // namespace qor

#endif  // ZENTAK_COMPILER_FRONTEND_WRITTEN_SOURCE_H_
