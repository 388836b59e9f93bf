// One morphological reading of a token: stem, part of speech, feature tags,
// weight, and for a compound the readings of its parts.

#ifndef ZENTAK_DOCUMENT_MORPH_DATA_H_
#define ZENTAK_DOCUMENT_MORPH_DATA_H_

#include <cstdint>
#include <list>
#include <string>
#include <vector>

namespace qor {

// A value type: copies are deep, components included.
//
// `pos_id` always holds the number of `pos`: set the part of speech through
// the constructor or set_pos(), never by writing `pos` alone.
struct MorphData {
  // An empty reading: no part of speech (number 0), no stem.
  MorphData() = default;
  // Part of speech first, stem second.
  MorphData(std::string const& pos, std::string const& stem, double weight);

  void set_pos(std::string const& pos);

  std::string pos;
  std::string stem;
  // Further tags in the order given; a tag beginning with "_" is an internal
  // marker that the results writer leaves out.
  std::vector<std::string> features;
  // The readings of a compound's parts, left to right; empty for a simple
  // word. Components may have components of their own.
  std::list<MorphData> components;
  double weight = 0.0;
  // The number of `pos` in the part-of-speech table, 0 for a tag it lacks.
  std::uint32_t pos_id = 0;
};

}  // namespace qor

#endif  // ZENTAK_DOCUMENT_MORPH_DATA_H_
