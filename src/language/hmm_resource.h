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

// Probability of a part of speech following another, by transition id
// (detail::make_transition_id).
using TransitionTableResource = std::unordered_map<std::uint64_t, float>;

struct Resource {
  // Probability of a word given a part of speech, by "word^^pos"; the word
  // "dummy" stands for words without an entry of their own.
  std::unordered_map<std::string, float> emission;
  // Probability of a part of speech at the start of a chain, by its id.
  std::unordered_map<std::uint32_t, float> start;
  TransitionTableResource transition;
  // The probability of every entry that a table lacks.
  float floor = 1e-13f;
};

namespace detail {

// The first part of speech's id shifted left by 32 bits, OR the second's.
constexpr std::uint64_t make_transition_id(std::uint32_t first, std::uint32_t second) {
  return (static_cast<std::uint64_t>(first) << 32) | second;
}

}  // namespace detail

// The tables of the ".hmm" file `path`, a network store with three text
// rows of TAB-separated lines:
//   "start-hmm"         pos, probability
//   "emission-hmm"      word^^pos, probability
//   "transmission-hmm"  pos, pos, probability
// Numbers are read as far as they go (text that is no number reads as 0);
// the first line of a key wins; empty lines and lines lacking a field
// separator are skipped. A regular file that cannot be read as a store
// gives the empty model (no tagging) and a warning naming it in the log; a
// FIFO, socket, device or folder at `path`, or at the journal, WAL or
// shared-memory name of the store, throws qor::Exception "Cannot read the
// hmm file <path>: " and the store's message. A readable
// store without one of the rows, or with an empty one, throws
// qor::Exception "Cannot find start resource in hmm file." (emission,
// transmission alike).
Resource load(std::string const& path);

}  // namespace hmm
}  // namespace core
}  // namespace qor

#endif  // ZENTAK_LANGUAGE_HMM_RESOURCE_H_
