#include "afst/compound_selection.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace qor {
namespace afst {

namespace {

void keep_only(std::vector<Decomposition>& decompositions, size_t which) {
  if (which != 0) std::swap(decompositions[0], decompositions[which]);
  decompositions.resize(1);
}

// Whether `word` spells `agreed` and then `stem` from its start.
bool spells(const std::string& word, std::string_view agreed, std::string_view stem) {
  std::string_view const text(word);
  return text.size() >= agreed.size() + stem.size() && text.substr(0, agreed.size()) == agreed &&
         text.substr(agreed.size(), stem.size()) == stem;
}

// The tags after the first "+" name a noun: "N" and more than two bytes in
// all ("Nn-Std", not "Nn").
bool is_noun_head(const EndOffsetResultPartV2& part) {
  std::string_view const tags = part.tags().substr(1);
  return tags.size() > 2 && tags.front() == 'N';
}

}  // namespace

void filter_genetives(std::vector<Decomposition>& decompositions) {
  auto const rejected = [](const Decomposition& parts) {
    if (parts.empty()) return true;
    return std::any_of(parts.begin(), parts.end() - 1, [](const EndOffsetResultPartV2& part) {
      return has_invalid_tags(part.text);
    });
  };
  decompositions.erase(std::remove_if(decompositions.begin(), decompositions.end(), rejected),
                       decompositions.end());
}

int get_most_likely_components(const std::string& word,
                               std::vector<Decomposition>& decompositions) {
  if (decompositions.empty()) return -1;
  if (decompositions.size() == 1) {
    if (decompositions[0].size() > 1) return 0;
    decompositions.clear();
    return -1;
  }
  // Stable, so that equal counts keep the order in which the search found
  // them and the same word always gets the same reading.
  std::stable_sort(decompositions.begin(), decompositions.end(), SortByNumberOfParts());
  if (decompositions[0].size() <= 1) {
    decompositions.clear();
    return -1;
  }
  Decomposition const& a = decompositions[0];
  Decomposition const& b = decompositions[1];
  if (a.size() < b.size()) {
    keep_only(decompositions, 0);
    return 1;
  }
  std::string agreed;
  size_t const last = a.size() - 1;
  for (size_t i = 0; i <= last; ++i) {
    std::string_view const stem_a = a[i].literal();
    std::string_view const stem_b = b[i].literal();
    if (stem_a.size() == stem_b.size()) {
      agreed.append(stem_a);
      continue;
    }
    if (i > 0) {
      if (spells(word, agreed, stem_a)) {
        keep_only(decompositions, 0);
        return 1;
      }
      if (spells(word, agreed, stem_b)) {
        keep_only(decompositions, 1);
        return 1;
      }
    }
    if (i < last || i == 0) break;
    // Undecided at the head: prefer a noun.
    bool const a_has_tags = !a[i].tags().empty();
    if (a_has_tags ? is_noun_head(a[i]) : (!b[i].tags().empty() && is_noun_head(b[i]))) {
      keep_only(decompositions, a_has_tags ? 0 : 1);
      return 1;
    }
    return static_cast<int>(decompositions.size());
  }
  decompositions.resize(2);
  return 2;
}

}  // namespace afst
}  // namespace qor
