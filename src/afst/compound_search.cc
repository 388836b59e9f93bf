#include "afst/compound_search.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "afst/arc_matcher.h"
#include "afst/compound_candidates.h"
#include "foundation/logging.h"
#include "foundation/utf8.h"

namespace qor {
namespace afst {

namespace {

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
// live in one vector, the finder's, used as a stack: a level's candidates
// follow those of the levels above it and are dropped when it returns, so
// the vector and the matcher's stack are reused by every level.
template <class Skipper>
class MatchSectionV2 {
 public:
  MatchSectionV2(const AFst& lexicon, ResultsMementoV2& memento, const char* token_begin,
                 const char* token_end, int max_components)
      : finder_(lexicon, token_end),
        memento_(memento),
        token_begin_(token_begin),
        token_end_(token_end),
        max_components_(max_components) {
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
    size_t const order_first = order_.size();
    finder_.find(position, level, order_);
    for (size_t k = order_first; k < order_.size(); ++k) {
      EndOffsetResultPartV2& candidate = candidates()[order_[k]];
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
      candidates()[order_[k]].text = std::move(memento_.path.back().text);
      memento_.path.pop_back();
    }
    candidates().erase(candidates().begin() + static_cast<std::ptrdiff_t>(first),
                       candidates().end());
    order_.resize(order_first);
    return true;
  }

 private:
  using Candidates = ComponentFinder::Candidates;
  static constexpr size_t kReservedCandidates = 32;
  static constexpr size_t kReservedParts = 8;

  Candidates& candidates() { return finder_.candidates(); }
  int64_t offset(const char* position) const { return position - token_begin_; }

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

  ComponentFinder finder_;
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
  if (!is_number(candidate.text)) return true;
  return std::all_of(memento.path.begin(), memento.path.end(),
                     [](const EndOffsetResultPartV2& part) { return joins_numbers(part.text); });
}

bool skip_characters(uint32_t c) {
  return c == '_' || u_charType(static_cast<UChar32>(c)) == U_DECIMAL_DIGIT_NUMBER;
}

}  // namespace afst
}  // namespace qor
