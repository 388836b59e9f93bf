#include "afst/compound_candidates.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "afst/arc_matcher.h"

namespace qor {
namespace afst {

// Every match of a lexicon walk becomes a candidate component: begin 0, end
// the bytes the match read, full score.
template <class Container = std::vector<EndOffsetResultPartV2>>
class EndOffsetResultCollectorV2 {
 public:
  bool add(int end_offset, std::string_view reading) {
    results_.emplace_back(0, end_offset, std::string(reading));
    return true;
  }
  Container& results() { return results_; }

 private:
  Container results_;
};

namespace {

// The characters that may join two components ("Arbeit-s-zimmer",
// "Haus-Tür"); each is one byte.
bool is_linking_character(char c) { return c == '-' || c == 's'; }

// Where the first "#" of an analysis lies; its length when it has none.
size_t first_hash(const std::string& text) { return std::min(text.find('#'), text.size()); }

// Room for the candidates of a few levels of an ordinary word, so that the
// lists do not grow one step at a time.
constexpr size_t kReservedCandidates = 32;

}  // namespace

struct ComponentFinder::Walk {
  explicit Walk(const AFst& lexicon) : matcher(lexicon) {}
  BaseMatcher<AlwasyTrueEndPolicy, EndOffsetResultCollectorV2<>> matcher;
};

ComponentFinder::ComponentFinder(const AFst& lexicon, const char* token_end)
    : walk_(std::make_unique<Walk>(lexicon)), token_end_(token_end) {
  candidates().reserve(kReservedCandidates);
}

ComponentFinder::~ComponentFinder() = default;

ComponentFinder::Candidates& ComponentFinder::candidates() {
  return walk_->matcher.collector().results();
}

template <class Predicate>
void ComponentFinder::erase_from(size_t first, Predicate predicate) {
  Candidates& all = candidates();
  all.erase(
      std::remove_if(all.begin() + static_cast<std::ptrdiff_t>(first), all.end(), predicate),
      all.end());
}

void ComponentFinder::find(const char* position, int level, std::vector<uint32_t>& followed) {
  Candidates& all = candidates();
  size_t const first = all.size();
  walk_->matcher.match(position, token_end_);
  if (level == 0) {
    erase_from(first, [](const EndOffsetResultPartV2& c) { return has_invalid_tags(c.text); });
  } else if (position != token_end_ && is_linking_character(*position)) {
    size_t const behind = all.size();
    walk_->matcher.match(position + 1, token_end_);
    for (size_t i = behind; i < all.size(); ++i) {
      all[i].begin = 1;
      all[i].end += 1;
      all[i].score /= 2;
    }
  }
  if (level >= 2) {
    erase_from(first, [](const EndOffsetResultPartV2& c) { return has_prefix_tag(c.text); });
  }
  for (size_t i = first; i < all.size(); ++i) {
    if (has_prefix_tag(all[i].text) || has_affix_tag(all[i].text)) all[i].text.clear();
  }

  size_t const order_first = followed.size();
  for (size_t i = first; i < all.size(); ++i) followed.push_back(static_cast<uint32_t>(i));
  std::sort(followed.begin() + static_cast<std::ptrdiff_t>(order_first), followed.end(),
            [&all](uint32_t x, uint32_t y) {
              EndOffsetResultPartV2 const& a = all[x];
              EndOffsetResultPartV2 const& b = all[y];
              if (a.end != b.end) return a.end > b.end;
              size_t const hash_a = first_hash(a.text);
              size_t const hash_b = first_hash(b.text);
              if (hash_a != hash_b) return hash_a > hash_b;
              return x < y;
            });
  // The threshold rises with each candidate followed, so the order decides.
  uint16_t threshold = 0;
  size_t kept = order_first;
  for (size_t k = order_first; k < followed.size(); ++k) {
    EndOffsetResultPartV2 const& candidate = all[followed[k]];
    if (candidate.end == 0 || candidate.score < threshold) continue;
    threshold = candidate.score;
    followed[kept++] = followed[k];
  }
  followed.resize(kept);
}

}  // namespace afst
}  // namespace qor
