#include "compiler/frontend/column_index.h"

#include <algorithm>

namespace qor {
namespace compiler {

ColumnIndex::ColumnIndex(std::string::const_iterator start) : start_(start), anchors_{{0, 1}} {}

ColumnIndex::ColumnIndex(std::string::const_iterator start, std::string::const_iterator end)
    : ColumnIndex(start) {
  read_to(end);
}

void ColumnIndex::read_to(std::string::const_iterator end) {
  // Signed: an end before the start reads nothing.
  std::ptrdiff_t const until = end - start_;
  for (; static_cast<std::ptrdiff_t>(read_) < until; ++read_) {
    char const byte = start_[static_cast<std::ptrdiff_t>(read_)];
    if (byte == '\n' || byte == '\r') {
      anchors_.push_back({read_ + 1, 1});
    } else if (byte == '\t') {
      Anchor const& line = anchors_.back();
      auto const at = line.column + static_cast<std::int32_t>(read_ - line.offset);
      anchors_.push_back({read_ + 1, at + 4 - (at - 1) % 4});
    }
  }
}

std::int32_t ColumnIndex::column(std::string::const_iterator position) const {
  auto const offset = static_cast<std::size_t>(position - start_);
  // A grammar mostly asks about the stretch it reads; the search is for the
  // positions it backs up to.
  auto anchor = anchors_.end() - 1;
  if (anchor->offset > offset) {
    anchor = std::upper_bound(anchors_.begin(), anchors_.end(), offset,
                              [](std::size_t at, Anchor const& next) { return at < next.offset; }) -
             1;
  }
  return anchor->column + static_cast<std::int32_t>(offset - anchor->offset);
}

}  // namespace compiler
}  // namespace qor
