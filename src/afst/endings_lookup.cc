#include "afst/endings_lookup.h"

#include <cstdint>
#include <iostream>
#include <string_view>
#include <utility>

#include "afst/afst.h"
#include "afst/arc_matcher.h"
#include "afst/compound_part.h"
#include "foundation/utf8.h"

namespace qor {
namespace afst {

namespace {

using qor::string::unicode::decrement;
using qor::string::unicode::next;

// A UTF-8 text read backwards, from its last character to its first. A
// position is the end of the part still to read; offsets are negative, the
// bytes read so far. The text must be valid UTF-8.
class ReverseUtf8Input {
 public:
  using Position = const char*;

  explicit ReverseUtf8Input(std::string_view text)
      : begin_(text.data()), end_(text.data() + text.size()) {}

  Position begin() const { return end_; }
  bool at_end(Position position) const { return position == begin_; }
  uint32_t read(Position position, Position* after) const {
    *after = decrement(position, begin_);
    const char* at = *after;
    return next(at, position);
  }
  // Whether the characters before `position`, read backwards, are those of
  // `symbol` in order.
  bool spells(Position position, const std::string& symbol, Position* after) const {
    const char* wanted = symbol.data();
    const char* const wanted_end = wanted + symbol.size();
    Position at = position;
    while (wanted != wanted_end) {
      if (at_end(at)) return false;
      Position before;
      if (read(at, &before) != next(wanted, wanted_end)) return false;
      at = before;
    }
    *after = at;
    return true;
  }
  bool space_at(Position position) const { return !at_end(position) && position[-1] == ' '; }
  int offset(Position position) const { return static_cast<int>(position - end_); }
  std::string_view whole() const {
    return std::string_view(begin_, static_cast<size_t>(end_ - begin_));
  }

 private:
  const char* begin_;
  const char* end_;
};

// Whether `text` has at least `count` code points.
bool has_code_points(std::string_view text, int count) {
  const char* position = text.data();
  const char* const end = position + text.size();
  for (; count > 0 && position != end; --count) next(position, end);
  return count == 0;
}

// Raises the UTF-8 library's error for malformed text; the backward walk
// relies on well-formed text.
void check_utf8(std::string_view text) {
  const char* position = text.data();
  const char* const end = position + text.size();
  while (position != end) next(position, end);
}

}  // namespace

EndingsLookup::EndingsLookup(std::shared_ptr<AFst> endings,
                             std::shared_ptr<ILookupConverter> converter)
    : endings_(std::move(endings)), converter_(std::move(converter)) {}

EndingsLookup::EndingsLookup(std::shared_ptr<fst::StdVectorFst> endings,
                             std::shared_ptr<ILookupConverter> converter)
    : EndingsLookup(std::make_shared<AFst>(std::move(endings)), std::move(converter)) {}

EndingsLookup::~EndingsLookup() = default;

int EndingsLookup::type() const { return 8; }

std::vector<std::string> EndingsLookup::up(const std::string& word) {
  if (word.size() <= 7 || word[0] < 'A' || word[0] > 'Z') return {};
  check_utf8(word);
  BaseMatcher<AlwasyTrueEndPolicy, EndOffsetResultCollector<>, ReverseUtf8Input> matcher(
      *endings_);
  matcher.match(ReverseUtf8Input(word));

  std::vector<std::string> readings;
  for (auto const& [offset, analysis] : matcher.collector().results()) {
    // The offset is minus the bytes the ending took from the end.
    std::string_view const stem(word.data(), word.size() - static_cast<size_t>(-offset));
    if (!has_code_points(stem, 3)) continue;
    std::string_view const ending = fst_label_stem(analysis);
    std::string reading;
    reading.reserve(2 * stem.size() + ending.size() + analysis.size() + 18);
    reading.append("#$").append(stem).append(ending);
    reading.append("#").append(stem).append("+Prop#");
    reading.append(analysis).append("+reverse");
    readings.push_back(std::move(reading));
  }
  return readings;
}

void EndingsLookup::print_results(const std::string& word) {
  for (std::string const& reading : up(word)) std::cout << "  -c- " << reading << std::endl;
}

}  // namespace afst
}  // namespace qor
