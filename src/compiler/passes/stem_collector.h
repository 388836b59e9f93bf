// Whether a text is its own stem for the language analyzer: the text is
// analysed as one document through the class wrapper, and each token's
// readings are compared with the word of the text at the same place.
//
//   StemCollectorResults r = is_valid_stem(analyzer, "walks");
//   r.status == kNotOwnStem, r.stems == "walk ,"
//
// The header brings in the class wrapper (and with it the JSON library):
// include it only where stems are checked.

#ifndef ZENTAK_COMPILER_PASSES_STEM_COLLECTOR_H_
#define ZENTAK_COMPILER_PASSES_STEM_COLLECTOR_H_

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "zentak/analyzer.h"
#include "zentak/common.h"

namespace qor {
namespace compiler {
namespace analytics {

// Values of StemCollectorResults::status.
constexpr std::int32_t kOwnStem = 0;
constexpr std::int32_t kNotOwnStem = 1;
// Its own stem, but the token carries "nf": the dictionary lacks it.
constexpr std::int32_t kStemNotFound = 2;

// The outcome of one query.
struct StemCollectorResults {
  // kNotOwnStem when no word is its own stem; otherwise the status of the
  // last word that is (kOwnStem, or kStemNotFound for an "nf" token).
  std::int32_t status = kNotOwnStem;
  // For every word that is not its own stem: its distinct stems (a stem
  // repeated right after itself counts once), each followed by a space, then
  // ","; a word without readings gives "," alone.
  std::string stems;
  // The analysis, kept for a later look at its tokens (CapitalizeNotFounds).
  zentak::analyzer::Results analysis;
};

// Fills `results` from the annotations of an analysis, comparing the n-th
// token with the n-th word; tokens past the last word are not compared.
class StemCollector : public zentak::common::Visitor<StemCollector> {
 public:
  StemCollector(std::vector<std::string> words, StemCollectorResults& results)
      : words_(std::move(words)), results_(results) {}

  void visit(zentak::common::Sentence const& sentence);
  void visit(zentak::common::Token const& token);
  void visit(zentak::common::Concept const& /*concept_ref*/) {}

 private:
  std::vector<std::string> const words_;
  std::size_t next_word_ = 0;
  StemCollectorResults& results_;
};

// Writes every token's text followed by a space, with the first letter of a
// token that carries "nf" upper-cased when it is an ASCII lower-case letter.
class CapitalizeNotFounds : public zentak::common::Visitor<CapitalizeNotFounds> {
 public:
  explicit CapitalizeNotFounds(std::ostream& out) : out_(out) {}

  void visit(zentak::common::Sentence const& sentence);
  void visit(zentak::common::Token const& token);
  void visit(zentak::common::Concept const& /*concept_ref*/) {}

 private:
  std::ostream& out_;
};

// Analyses `text` with `analyzer` (its engine, no per-document options) and
// compares the tokens with the words of `text` split at spaces. Throws what
// the class wrapper throws.
StemCollectorResults is_valid_stem(zentak::analyzer::Analyzer const& analyzer,
                                   std::string const& text);

// The number of analyses is_valid_stem has run on the calling thread, so
// that tests can see which texts were never analysed.
std::uint64_t analyses_on_this_thread();

}  // namespace analytics
}  // namespace compiler
}  // namespace qor

#endif  // ZENTAK_COMPILER_PASSES_STEM_COLLECTOR_H_
