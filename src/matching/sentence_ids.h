// A sentence's encoded ids (Sentence::encoded_ids) copied into a form that
// answers membership quickly. The pre-filters of a cluster's rules ask the
// same id set hundreds of times in one pass over a sentence, and most of
// their questions are for ids the sentence lacks: a bit filter answers
// those without touching the ids, and the rest are searched in a sorted
// array rather than in the tree of the set.

#ifndef ZENTAK_MATCHING_SENTENCE_IDS_H_
#define ZENTAK_MATCHING_SENTENCE_IDS_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>
#include <vector>

namespace qor {

class SentenceIds {
 public:
  // A copy of `ids`, which may change afterwards without changing it. The
  // ids of a usual sentence are held inline, without an allocation.
  explicit SentenceIds(std::set<std::uint32_t> const& ids) {
    std::uint32_t* out = inline_;
    if (ids.size() > kInline) {
      heap_.resize(ids.size());
      out = heap_.data();
    }
    begin_ = out;
    for (std::uint32_t id : ids) {
      *out++ = id;
      filter_[bit(id) >> 6] |= std::uint64_t{1} << (bit(id) & 63);
    }
    end_ = out;
  }
  SentenceIds(SentenceIds const&) = delete;
  SentenceIds& operator=(SentenceIds const&) = delete;

  // Whether the copied set holds `id`.
  bool contains(std::uint32_t id) const {
    std::uint32_t const b = bit(id);
    if ((filter_[b >> 6] >> (b & 63) & 1) == 0) return false;
    return std::binary_search(begin_, end_, id);
  }

 private:
  static constexpr std::size_t kInline = 64;

  // One of 1,024 bits; the multiplication spreads ids that differ in their
  // low bits only, as token and concept ids do.
  static std::uint32_t bit(std::uint32_t id) { return (id * 0x9E3779B1u) >> 22; }

  std::uint64_t filter_[16] = {};
  std::uint32_t inline_[kInline];
  std::vector<std::uint32_t> heap_;
  std::uint32_t const* begin_;
  std::uint32_t const* end_;
};

}  // namespace qor

#endif  // ZENTAK_MATCHING_SENTENCE_IDS_H_
