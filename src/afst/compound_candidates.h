// The components that the compound search follows from one position of a
// token: the lexicon words that begin there, under the rules of the depth the
// route has reached (afst/compound_search.h), in the order the search follows
// them. Shared by the depth-first search (compound_search.cc) and the search
// that remembers positions (compound_ranking.cc), so that both follow the
// same components.
//
// A finder serves one token and one thread; it keeps the lexicon walk's
// matcher and its candidate list between positions. Malformed UTF-8 where a
// walk reads raises the UTF-8 library's errors.

#ifndef ZENTAK_AFST_COMPOUND_CANDIDATES_H_
#define ZENTAK_AFST_COMPOUND_CANDIDATES_H_

#include <cstdint>
#include <memory>
#include <vector>

#include "afst/compound_part.h"

namespace qor {
namespace afst {

class AFst;

class ComponentFinder {
 public:
  using Candidates = std::vector<EndOffsetResultPartV2>;

  ComponentFinder(const AFst& lexicon, const char* token_end);
  ~ComponentFinder();

  ComponentFinder(const ComponentFinder&) = delete;
  ComponentFinder& operator=(const ComponentFinder&) = delete;

  // Appends to candidates() the candidates at `position` for a route of
  // `level` components (0 at the start of the token; the rules differ at 0,
  // 1 and 2 or more) and to `followed` the indices of those the search
  // follows, in the order it follows them: longer first, then the first "#"
  // of the analysis further in, then the order the walk found them; a
  // candidate that reads nothing is not followed, nor a half-score one (found
  // behind a linking character) once a full-score one has been. The
  // candidates already in both lists stay, so that a depth-first search can
  // use them as stacks.
  void find(const char* position, int level, std::vector<uint32_t>& followed);

  Candidates& candidates();

 private:
  template <class Predicate>
  void erase_from(size_t first, Predicate predicate);

  struct Walk;
  std::unique_ptr<Walk> walk_;
  const char* const token_end_;
};

}  // namespace afst
}  // namespace qor

#endif  // ZENTAK_AFST_COMPOUND_CANDIDATES_H_
