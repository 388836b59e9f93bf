// The columns of positions in a text, found in time that does not grow with
// the length of the position's line: generated sources are often written on
// one line. The text is read once, as far as it is asked to be; the index
// keeps where each line, and the stretch after each tab, begins and at which
// column.
//
// Columns count bytes from 1, with tab stops every 4 (1, 5, 9, ...), from
// just after the nearest line feed or carriage return before the position,
// or from the start of the index when there is none.
//
//   ColumnIndex columns(text.begin());
//   columns.read_to(position);
//   std::int32_t const column = columns.column(position);

#ifndef ZENTAK_COMPILER_FRONTEND_COLUMN_INDEX_H_
#define ZENTAK_COMPILER_FRONTEND_COLUMN_INDEX_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qor {
namespace compiler {

class ColumnIndex {
 public:
  // Nothing read yet; columns count from `start`.
  explicit ColumnIndex(std::string::const_iterator start = {});
  // Reads [start, end) at once.
  ColumnIndex(std::string::const_iterator start, std::string::const_iterator end);

  // Reads on from where the index stopped up to `end`, in the text that
  // holds the start; nothing when it has read that far already.
  void read_to(std::string::const_iterator end);

  // The column of `position`, which lies between the start and the furthest
  // point read.
  std::int32_t column(std::string::const_iterator position) const;

 private:
  // From `offset` (from the start) on, the columns rise by one a byte from
  // `column`.
  struct Anchor {
    std::size_t offset;
    std::int32_t column;
  };

  std::string::const_iterator start_;
  std::size_t read_ = 0;
  // In offset order; the first at offset 0, column 1.
  std::vector<Anchor> anchors_;
};

}  // namespace compiler
}  // namespace qor

#endif  // ZENTAK_COMPILER_FRONTEND_COLUMN_INDEX_H_
