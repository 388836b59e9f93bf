/*
 * Tells whether a text is its own stem. is_valid_stem analyses the text, then StemCollector pairs
 * each token with the word at the same place and writes status and stems into the results it
 * shares. CapitalizeNotFounds prints a kept analysis and marks not-found tokens with a capital
 * letter. A per-thread counter records how many analyses ran.
 */
#include "compiler/passes/stem_collector.h"

#include <utility>

#include "foundation/split_join.h"

namespace qor {
namespace compiler {
namespace analytics {
namespace {

// Kept per thread, so each thread sees only its own count.
thread_local std::uint64_t analyses = 0;

}  // namespace

void StemCollector::visit(zentak::common::Sentence const& sentence) { visit_all(sentence.members); }

void StemCollector::visit(zentak::common::Token const& token) {
  // Each token uses up one word; tokens beyond the split words are ignored.
  if (next_word_ >= words_.size()) return;
  std::string const& word = words_[next_word_++];
  if (token.readings.empty()) {
    results_.stems += ',';
    return;
  }
  std::vector<std::string const*> stems;
  for (zentak::common::MorphData const& reading : token.readings) {
    if (reading.stem == word) {
      // A matching reading ends this token at once; status is overwritten each time, so the last
      // own-stem word decides it.
      results_.status = token.properties.count("nf") != 0 ? kStemNotFound : kOwnStem;
      return;
    }
    // Only a stem equal to the one just before it is dropped: readings walk, walk, walks, walk
    // give "walk walks walk ,".
    if (stems.empty() || *stems.back() != reading.stem) stems.push_back(&reading.stem);
  }
  for (std::string const* stem : stems) {
    results_.stems += *stem;
    results_.stems += ' ';
  }
  results_.stems += ',';
}

void CapitalizeNotFounds::visit(zentak::common::Sentence const& sentence) {
  visit_all(sentence.members);
}

void CapitalizeNotFounds::visit(zentak::common::Token const& token) {
  std::string const& text = token.literal;
  if (token.properties.count("nf") != 0 && !text.empty() && text[0] >= 'a' && text[0] <= 'z') {
    out_ << static_cast<char>(text[0] - 'a' + 'A');
    out_.write(text.data() + 1, static_cast<std::streamsize>(text.size() - 1));
  } else {
    out_ << text;
  }
  out_ << ' ';
}

StemCollectorResults is_valid_stem(zentak::analyzer::Analyzer const& analyzer,
                                   std::string const& text) {
  ++analyses;
  StemCollectorResults results;
  results.analysis = zentak::analyzer::wrapper_qor_api_analyze_document(
      analyzer.engine(), analyzer, text.data(), text.size(), {});
  StemCollector collector(string::split_vector(text, ' ', true), results);
  collector.visit_all(*results.analysis.parse_results(true));
  return results;
}

std::uint64_t analyses_on_this_thread() { return analyses; }

}  // namespace analytics
}  // namespace compiler
}  // namespace qor
