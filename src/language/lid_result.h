// The figures of language identification: the tally of one language, the
// result of ranking the tallies, and the result of identifying one text.

#ifndef ZENTAK_LANGUAGE_LID_RESULT_H_
#define ZENTAK_LANGUAGE_LID_RESULT_H_

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <string>

namespace qor {
namespace lid {

// The votes counted for one language code.
struct LidLanguageData {
  // Sum of the vote weights: model weights, or 5 per code point of a block.
  int32_t score = 0;
  // score x count / total; 0 while tallying, set only on the ranked copy.
  double probability = 0;
  // Votes counted: words, or code points in character_range_detection.
  int32_t count = 0;
};

// Tallies by language code, in ascending code order. The comparator lets
// the scan find a code by string_view without making a string of it.
using LanguageTallies = std::map<std::string, LidLanguageData, std::less<>>;

// The outcome of ranking: a code and its probability, or an empty code when
// no language was decided.
struct ProbabilityResult {
  std::string language;
  double probability = 0;
};

// Writes the language, "," and the probability in the stream's format.
std::ostream& operator<<(std::ostream& out, ProbabilityResult const& result);

// The result of identifying one text.
struct SectionDetectionResult {
  // The answer (a code, or its long name); empty until decided.
  std::string language;
  // True when the answer came from the tallies, false for the default.
  bool detected = false;
  // Words scored (code points in character_range_detection).
  int32_t word_count = 0;
  // The count of the chosen code's tally.
  int32_t hits = 0;
  // The ranking's probability of the answer; 0 when nothing was decided.
  double probability = 0;
  LanguageTallies languages;
};

}  // namespace lid
}  // namespace qor

#endif  // ZENTAK_LANGUAGE_LID_RESULT_H_
