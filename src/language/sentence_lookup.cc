/*
 * Binary search over blackboard.sentences, whose keys are the sentences' begin offsets.
 */
#include "language/sentence_lookup.h"

#include <algorithm>

#include "document/blackboard.h"

namespace qor {

SentenceInfo* get_sentence(Blackboard& blackboard, unsigned offset) {
  auto& index = blackboard.sentences;
  if (index.empty()) return nullptr;
  if (offset == 0) return &index.front().second;
  // For keys 0, 40 and 90, offsets 40 and 50 both give the entry at 40.
  auto const after =
      std::upper_bound(index.begin(), index.end(), offset,
                       [](unsigned value, auto const& entry) { return value < entry.first; });
  if (after == index.begin()) return nullptr;
  return &std::prev(after)->second;
}

}  // namespace qor
