// The tables of a language's hidden Markov model of part-of-speech
// sequences, read once from its ".hmm" file and shared read-only by every
// document of the language.

#ifndef ZENTAK_LANGUAGE_HMM_RESOURCE_H_
#define ZENTAK_LANGUAGE_HMM_RESOURCE_H_

#include <cstdint>
#include <string>
#include <unordered_map>

namespace qor {
namespace core {
namespace hmm {

// Probability of a part of speech following another, by transition id (the
// first part of speech's id shifted left by 32 bits, OR the second's).
using TransitionTableResource = std::unordered_map<std::uint64_t, float>;

struct Resource {
  // Probability of a word given a part of speech, by "word^^pos".
  std::unordered_map<std::string, float> emission;
  // Probability of a part of speech at the start of a chain, by its id.
  std::unordered_map<std::uint32_t, float> start;
  TransitionTableResource transition;
  // The probability of every entry that a table lacks.
  float floor = 1e-13f;
};

// The tables of the ".hmm" file `path`. The reader is not available yet:
// every call throws qor::Exception.
Resource load(std::string const& path);

}  // namespace hmm
}  // namespace core
}  // namespace qor

#endif  // ZENTAK_LANGUAGE_HMM_RESOURCE_H_
