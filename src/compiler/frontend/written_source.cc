#include "compiler/frontend/written_source.h"

#include <algorithm>
#include <utility>

#include <boost/variant/get.hpp>

namespace qor {
namespace compiler {

WrittenSource::WrittenSource(std::string file, Locations const& locations)
    : file_(std::move(file)), columns_(file_.cbegin(), file_.cend()) {
  // File offset minus resolved offset, after the values seen so far.
  std::int64_t difference = 0;
  for (std::size_t i = 1; i + 1 < locations.size(); i += 2) {
    // The offset before a value at the start of the text is -1 wrapped
    // around: adding 1 wraps it back to 0.
    auto const begin = static_cast<std::int64_t>(locations[i].first + 1);
    auto const end = static_cast<std::int64_t>(locations[i + 1].first + 1);
    std::int64_t const written_begin = begin + difference;
    difference = boost::get<std::int32_t>(locations[i + 1].second);
    substitutions_.push_back({static_cast<std::size_t>(begin), static_cast<std::size_t>(end),
                              static_cast<std::size_t>(written_begin),
                              static_cast<std::size_t>(end + difference)});
  }
}

std::int32_t WrittenSource::column(std::size_t offset) const {
  // The last value that begins at or before `offset`.
  auto const next = std::upper_bound(
      substitutions_.begin(), substitutions_.end(), offset,
      [](std::size_t at, Substitution const& substitution) { return at < substitution.begin; });
  std::size_t written = offset;
  if (next != substitutions_.begin()) {
    Substitution const& last = next[-1];
    written = offset < last.end ? last.written_begin : last.written_end + (offset - last.end);
  }
  written = std::min(written, file_.size());
  return columns_.column(file_.cbegin() + static_cast<std::ptrdiff_t>(written));
}

}  // namespace compiler
}  // namespace qor
