#include "matching/match_optimisation.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace qor {
namespace optimisation {
namespace {

constexpr std::uint32_t kKindMask = 0xFF000000;
constexpr std::uint32_t kCaptureBegin = 0x60000000;
constexpr std::uint32_t kCaptureEnd = 0x70000000;
constexpr std::uint32_t kPlainLimit = 0x1000000;

// Whether the capture from `begin` up to the end marker `end` holds the
// node of a concept that `end` closes. Such a capture ends at the offset it
// begins at only over a concept without width, which a document read from
// JSON may have; it is no empty capture.
bool holds_closed_concept(Annotation const* begin, Annotation const* end) {
  if (end->type != Annotation::kEndAnnotation) return false;
  auto const& closed = static_cast<EndAnnotation const*>(end)->concepts;
  for (Annotation const* a = begin; a != nullptr && a != end; a = a->next) {
    if (std::find(closed.begin(), closed.end(), a) != closed.end()) return true;
  }
  return false;
}

void collect_items(matcher::MatchPath const& steps, matcher::MatcherInterface const& matcher,
                   Path& items) {
  for (std::size_t i = 0; i < steps.size(); ++i) {
    std::uint32_t const label = std::get<1>(steps[i]);
    if ((label & kKindMask) != kCaptureBegin) continue;
    std::uint32_t const capture = label & ~kKindMask;
    std::size_t j = i;
    while (j < steps.size() && std::get<1>(steps[j]) != (kCaptureEnd | capture)) ++j;
    if (j == steps.size()) continue;
    Annotation const* const begin = std::get<0>(steps[i]);
    Annotation const* const end = std::get<0>(steps[j]);
    if (begin == nullptr || end == nullptr || begin->begin_offset > end->begin_offset) continue;
    if (begin->begin_offset == end->begin_offset && !holds_closed_concept(begin, end)) continue;
    Item item{capture, begin, end, std::string(), false};
    if (j + 1 < steps.size() && std::get<1>(steps[j + 1]) < kPlainLimit) {
      item.attributes = matcher.input_symbol(static_cast<int>(std::get<1>(steps[j + 1])));
      item.shortest = item.attributes.find("match=\"shortest\"") != std::string::npos;
    }
    items.push_back(std::move(item));
  }
}

// What one comparison of A (earlier) with B (later) decides.
enum class Decision {
  kNone,            // go on with the next B
  kEndOfA,          // A is compared no further
  kRemoveA,         // A goes; the path after it becomes A
  kRemoveB,         // B goes; A goes on with the path after it
  kRemoveBEndOfA,   // B goes and A is compared no further
};

// The start of a capture, and its end: where the annotation after it starts.
std::uint32_t start(Item const& item) { return item.begin->begin_offset; }
std::uint32_t stop(Item const& item) { return item.end->begin_offset; }

bool ends_at_marker(Item const& item) { return item.end->type == Annotation::kEndAnnotation; }

// A and B have the same number of captures.
Decision compare_captures(Path const& a, Path const& b) {
  for (std::size_t k = 0; k < a.size(); ++k) {
    Item const& x = a[k];
    Item const& y = b[k];
    if (x.capture != y.capture) return Decision::kEndOfA;
    std::uint32_t const bA = start(x), eA = stop(x), bB = start(y), eB = stop(y);
    if (bA == bB) {
      if (eA == eB) {
        if (k + 1 < a.size()) continue;
        return ends_at_marker(x) && !ends_at_marker(y) ? Decision::kRemoveB : Decision::kRemoveA;
      }
      if (eB > eA) return Decision::kRemoveA;
      return x.shortest ? Decision::kRemoveA : Decision::kRemoveB;
    }
    if (bA < bB) {
      if (eB <= eA) return x.shortest ? Decision::kRemoveA : Decision::kRemoveB;
      continue;
    }
    if (eB >= eA) return Decision::kRemoveA;
  }
  return Decision::kNone;
}

Decision compare(Path const& a, Path const& b) {
  if (start(a.front()) != start(b.front())) return Decision::kNone;
  if (a.size() != b.size()) {
    return a.size() < b.size() ? Decision::kRemoveA : Decision::kRemoveBEndOfA;
  }
  return compare_captures(a, b);
}

}  // namespace

void collect_paths(matcher::MatcherInterface& matcher, std::vector<Path>& paths) {
  for (matcher::MatchPath const& steps : matcher.matches()) {
    Path items;
    collect_items(steps, matcher, items);
    if (!items.empty()) paths.push_back(std::move(items));
  }
}

void prune(std::vector<Path>& paths) {
  std::size_t i = 0;
  while (i < paths.size()) {
    std::size_t j = i + 1;
    bool a_done = false;
    while (!a_done && j < paths.size()) {
      switch (compare(paths[i], paths[j])) {
        case Decision::kNone:
          ++j;
          break;
        case Decision::kEndOfA:
          a_done = true;
          break;
        case Decision::kRemoveA:
          paths.erase(paths.begin() + static_cast<std::ptrdiff_t>(i));
          j = i + 1;
          break;
        case Decision::kRemoveB:
          paths.erase(paths.begin() + static_cast<std::ptrdiff_t>(j));
          break;
        case Decision::kRemoveBEndOfA:
          paths.erase(paths.begin() + static_cast<std::ptrdiff_t>(j));
          a_done = true;
          break;
      }
    }
    ++i;
  }
}

}  // namespace optimisation
}  // namespace qor
