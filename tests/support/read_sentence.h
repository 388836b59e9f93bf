// Sentences whose tokens already carry readings, for tests of the stages
// after the dictionary lookup (disambiguation, tagging, re-lookup): each
// token is written as its literal and the parts of speech of its readings,
// which get the literal as stem and weight 1/n, as the lookup gives them.
// The sentence is laid out as the analysis lays it out: its "Sentence"
// concept, the tokens (one byte apart), the end of stream; it is indexed in
// the blackboard.

#ifndef ZENTAK_TESTS_SUPPORT_READ_SENTENCE_H_
#define ZENTAK_TESTS_SUPPORT_READ_SENTENCE_H_

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "document/annotation.h"
#include "document/blackboard.h"

namespace zentak_test {

using ReadToken = std::pair<std::string, std::vector<std::string>>;

inline qor::Sentence* add_read_sentence(qor::Blackboard& blackboard,
                                        std::vector<ReadToken> const& tokens,
                                        std::uint32_t begin = 0) {
  std::uint32_t end = begin;
  for (auto const& token : tokens) end += static_cast<std::uint32_t>(token.first.size()) + 1;
  auto* sentence = new qor::Sentence(begin, end);
  sentence->annotations.push_back(new qor::Concept("Sentence", begin, end));
  std::uint32_t offset = begin;
  for (auto const& [literal, parts_of_speech] : tokens) {
    auto const size = static_cast<std::uint32_t>(literal.size());
    auto* token = new qor::Token(literal, offset, offset + size);
    for (std::string const& pos : parts_of_speech) {
      token->morph_data.emplace_back(pos, literal, 1.0 / parts_of_speech.size());
    }
    sentence->annotations.push_back(token);
    offset += size + 1;
  }
  sentence->annotations.push_back(new qor::EndOfStream(end));
  blackboard.annotations->push_back(sentence);
  blackboard.sentences.emplace_back(begin, qor::SentenceInfo(sentence));
  return sentence;
}

// The tokens of `sentence` in order.
inline std::vector<qor::Token*> tokens_of(qor::Sentence& sentence) {
  std::vector<qor::Token*> tokens;
  for (qor::Annotation& member : sentence.annotations) {
    if (member.type == qor::Annotation::kToken) tokens.push_back(static_cast<qor::Token*>(&member));
  }
  return tokens;
}

// "pos weight" of each reading, e.g. {"Nn-Sg 0.5", "V-Pres 0.5"}.
inline std::vector<std::string> weighted_readings(qor::Token const& token) {
  std::vector<std::string> readings;
  for (qor::MorphData const& reading : token.morph_data) {
    std::string weight = std::to_string(reading.weight);
    weight.erase(weight.find_last_not_of('0') + 1);
    if (weight.back() == '.') weight.pop_back();
    readings.push_back(reading.pos + " " + weight);
  }
  return readings;
}

}  // namespace zentak_test

#endif  // ZENTAK_TESTS_SUPPORT_READ_SENTENCE_H_
