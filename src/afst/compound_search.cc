#include "afst/compound_search.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "afst/arc_matcher.h"
#include "foundation/logging.h"
#include "foundation/utf8.h"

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

bool ends_with(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// Where the first "#" of an analysis lies; its length when it has none.
size_t first_hash(const std::string& text) { return std::min(text.find('#'), text.size()); }

// A plain search.
struct NoSkipper {
  static constexpr bool kStepsOverNumbers = false;
};

// A search that steps over runs of skip_characters behind a component.
struct NumSkipper {
  static constexpr bool kStepsOverNumbers = true;
};

// How many levels one search that steps over numbers may run: each level is
// a lexicon walk. A component that ends inside a run of digits is followed
// by the rest of the run, so every shorter number the lexicon reads leads to
// the same place: a tag with k runs of n digits has n^k routes, while an
// ordinary tag needs a few dozen levels.
constexpr int kMaxNumberSearchLevels = 2000;

// One search over one token. Candidates of all levels on the current route
// live in one vector, the collector's, used as a stack: a level's candidates
// follow those of the levels above it and are dropped when it returns, so
// the vector and the matcher's stack are reused by every level.
template <class Skipper>
class MatchSectionV2 {
 public:
  MatchSectionV2(const AFst& lexicon, ResultsMementoV2& memento, const char* token_begin,
                 const char* token_end, int max_components)
      : matcher_(lexicon),
        memento_(memento),
        token_begin_(token_begin),
        token_end_(token_end),
        max_components_(max_components) {
    // Room for the candidates of a few levels of an ordinary word, so that
    // the stacks do not grow one step at a time.
    candidates().reserve(kReservedCandidates);
    order_.reserve(kReservedCandidates);
    memento_.path.reserve(kReservedParts);
  }

  // The search at `position` on `level`; false when it ended at the
  // component limit.
  bool operator()(const char* position, int level) {
    if (level > 0 && level > max_components_) {
      memento_.path.clear();
      return false;
    }
    if constexpr (Skipper::kStepsOverNumbers) {
      if (++levels_run_ > kMaxNumberSearchLevels) {
        report_search_limit();
        memento_.path.clear();
        return false;
      }
    }
    size_t const first = candidates().size();
    find_candidates(position, level);
    size_t const count = candidates().size() - first;
    if (count == 0) return true;

    size_t const order_first = order_.size();
    for (size_t i = first; i < first + count; ++i) order_.push_back(static_cast<uint32_t>(i));
    sort_candidates(order_first);

    uint16_t threshold = 0;
    for (size_t k = order_first; k < order_first + count; ++k) {
      uint32_t const index = order_[k];
      EndOffsetResultPartV2& candidate = candidates()[index];
      if (candidate.end == 0 || candidate.score < threshold) continue;
      uint16_t const score = candidate.score;
      const char* const next =
          candidate.end >= token_end_ - position ? token_end_ : position + candidate.end;
      // The text goes into the path and comes back when the part is popped;
      // the candidate is not read in between.
      memento_.path.emplace_back(offset(position) + candidate.begin, offset(next),
                                 std::move(candidate.text));
      if (next == token_end_) {
        if (is_valid_compound(memento_, memento_.path.back())) {
          memento_.results.push_back(memento_.path);
        }
      } else if (!descend(next, level + 1)) {
        return false;
      }
      candidates()[index].text = std::move(memento_.path.back().text);
      memento_.path.pop_back();
      threshold = score;
    }
    candidates().erase(candidates().begin() + static_cast<std::ptrdiff_t>(first),
                       candidates().end());
    order_.resize(order_first);
    return true;
  }

 private:
  using Candidates = std::vector<EndOffsetResultPartV2>;
  static constexpr size_t kReservedCandidates = 32;
  static constexpr size_t kReservedParts = 8;

  Candidates& candidates() { return matcher_.collector().results(); }
  int64_t offset(const char* position) const { return position - token_begin_; }

  // Appends the candidates of one level and applies the level's rules to
  // them.
  void find_candidates(const char* position, int level) {
    Candidates& all = candidates();
    size_t const first = all.size();
    matcher_.match(position, token_end_);
    if (level == 0) {
      erase_from(first, [](const EndOffsetResultPartV2& c) { return has_invalid_tags(c.text); });
    } else if (position != token_end_ && is_linking_character(*position)) {
      size_t const behind = all.size();
      matcher_.match(position + 1, token_end_);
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
  }

  template <class Predicate>
  void erase_from(size_t first, Predicate predicate) {
    Candidates& all = candidates();
    all.erase(std::remove_if(all.begin() + static_cast<std::ptrdiff_t>(first), all.end(),
                             predicate),
              all.end());
  }

  // Longer first; then the first "#" further in; then the order found.
  void sort_candidates(size_t order_first) {
    Candidates const& all = candidates();
    std::sort(order_.begin() + static_cast<std::ptrdiff_t>(order_first), order_.end(),
              [&all](uint32_t x, uint32_t y) {
                EndOffsetResultPartV2 const& a = all[x];
                EndOffsetResultPartV2 const& b = all[y];
                if (a.end != b.end) return a.end > b.end;
                size_t const hash_a = first_hash(a.text);
                size_t const hash_b = first_hash(b.text);
                if (hash_a != hash_b) return hash_a > hash_b;
                return x < y;
              });
  }

  // The search behind a component that ends at `next`.
  bool descend(const char* next, int level) {
    if constexpr (Skipper::kStepsOverNumbers) {
      const char* after_first = next;
      if (skip_characters(qor::string::unicode::next(after_first, token_end_))) {
        return step_over_run(next, level);
      }
    }
    return (*this)(next, level);
  }

  // The run of skip_characters at `next` is a part of its own (or nothing,
  // when it begins with "_"); the search goes on behind it.
  bool step_over_run(const char* next, int level) {
    const char* after = next;
    while (after != token_end_) {
      const char* following = after;
      if (!skip_characters(qor::string::unicode::next(following, token_end_))) break;
      after = following;
    }
    bool const numbered = *next != '_';
    if (numbered) {
      std::string text(next, after);
      text += "+Num";
      memento_.path.emplace_back(offset(next), offset(after), std::move(text));
    }
    if (after == token_end_) memento_.results.push_back(memento_.path);
    if (!(*this)(after, level)) return false;
    if (numbered) memento_.path.pop_back();
    return true;
  }

  void report_search_limit() const {
    qor::wlog::log(qor::wlog::kRuntime, qor::wlog::kDebug, [&](std::ostream& out) {
      out << "[AFST] compound search stopped at its limit of " << kMaxNumberSearchLevels
          << " levels, keeping the " << memento_.results.size()
          << " decompositions found so far; token begins \""
          << detail::preview(std::string_view(token_begin_,
                                               static_cast<size_t>(token_end_ - token_begin_)),
                             40)
          << "\"";
    });
  }

  BaseMatcher<AlwasyTrueEndPolicy, EndOffsetResultCollectorV2<>> matcher_;
  ResultsMementoV2& memento_;
  const char* const token_begin_;
  const char* const token_end_;
  int const max_components_;
  int levels_run_ = 0;
  // The candidates of each level on the route, in the order followed
  // (indices into candidates()); a stack like them.
  std::vector<uint32_t> order_;
};

template <class Skipper>
bool search(ResultsMementoV2& memento, const AFst& lexicon, const char* start,
            const char* token_begin, const char* token_end, int max_components) {
  MatchSectionV2<Skipper> level(lexicon, memento, token_begin, token_end, max_components);
  return level(start, 0);
}

}  // namespace

namespace utf8_iterator {

bool match_section(ResultsMementoV2& memento, const AFst& lexicon, const char* start,
                   const char* token_begin, const char* token_end, int max_components) {
  return search<NoSkipper>(memento, lexicon, start, token_begin, token_end, max_components);
}

bool match_section_skip_numbers(ResultsMementoV2& memento, const AFst& lexicon, const char* start,
                                const char* token_begin, const char* token_end,
                                int max_components) {
  return search<NumSkipper>(memento, lexicon, start, token_begin, token_end, max_components);
}

}  // namespace utf8_iterator

bool is_valid_compound(const ResultsMementoV2& memento, const EndOffsetResultPartV2& candidate) {
  if (!ends_with(candidate.text, "Num-Std")) return true;
  return std::all_of(memento.path.begin(), memento.path.end(),
                     [](const EndOffsetResultPartV2& part) {
                       return ends_with(part.text, "Num-Std") || ends_with(part.text, "Conj-Coord");
                     });
}

bool skip_characters(uint32_t c) {
  return c == '_' || u_charType(static_cast<UChar32>(c)) == U_DECIMAL_DIGIT_NUMBER;
}

}  // namespace afst
}  // namespace qor
