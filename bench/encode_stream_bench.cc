// Token-stream encoding of a generated document for a generated domain.
//
// The encoder holds 5,000 distinct token constraints laid out as the domain
// compiler writes them (domfix), drawn as 45% literals, 10% literals with a
// property, 25% stems, 10% stems with a part-of-speech class, 4% parts of
// speech written as text, 4% part-of-speech classes with a length range, 2%
// properties alone (draws that repeat a constraint are drawn again). The
// words come from a vocabulary of 8,000 generated words. The document has 100,000 tokens in sentences of 20, drawn from the
// vocabulary with a power-law skew as word frequencies are; each token has
// one or two readings (stem and a part of speech of the table) and one in
// ten the property "nf".
//
//   BM_EncodeStream   encode_stream over the document (tokens/s; "ids" is
//                     the number of ids given per token); the ids of the
//                     previous run are cleared outside the timing
//   BM_BranchingEmptyArcs/<paths>
//                     one token through an encoder whose chain of states,
//                     each left by two arcs that read nothing, gives it
//                     <paths> paths to one id; the complexity is fitted over
//                     the number of paths (the walk's step cap bounds it)

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "api/handles.h"
#include "document/annotation.h"
#include "document/blackboard.h"
#include "domain/domain_facade.h"
#include "domain/encode_stream.h"
#include "foundation/options.h"
#include "foundation/pos_table.h"
#include "support/domfix/doc_builder.h"
#include "support/domfix/encoder.h"
#include "support/domfix/net_text.h"

namespace {

constexpr int kConstraints = 5000;
constexpr int kVocabulary = 8000;
constexpr std::uint32_t kTokens = 100000;
constexpr std::uint32_t kSentenceTokens = 20;

std::vector<std::string> make_words(std::mt19937& random) {
  std::uniform_int_distribution<int> length(2, 10);
  std::uniform_int_distribution<int> letter('a', 'z');
  std::vector<std::string> words;
  for (int i = 0; i < kVocabulary; ++i) {
    std::string word;
    for (int n = length(random); n > 0; --n) word += static_cast<char>(letter(random));
    if (i % 7 == 0) word[0] = static_cast<char>(word[0] - 'a' + 'A');
    words.push_back(word);
  }
  return words;
}

std::vector<std::string> pos_tags() {
  std::vector<std::string> tags;
  for (auto const& entry : qor::language::pos_table::data()) tags.push_back(entry.first);
  std::sort(tags.begin(), tags.end());
  return tags;
}

// A rank drawn with a power-law skew: low ranks are frequent.
std::size_t skewed(std::mt19937& random, std::size_t size) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  return static_cast<std::size_t>(std::pow(unit(random), 2.5) * static_cast<double>(size - 1));
}

// Distinct constraints, as the compiler numbers them: a draw that repeats
// one already made is drawn again.
std::vector<domfix::EncoderPath> make_constraints(std::vector<std::string> const& words,
                                                  std::vector<std::string> const& tags,
                                                  std::mt19937& random) {
  std::vector<std::string> const properties = {"nf", "cap", "num", "abbr", "guess"};
  auto const pos_class = [](std::string const& tag) {
    return static_cast<std::uint16_t>(qor::language::pos_table::id(tag) >> 16);
  };
  std::vector<domfix::EncoderPath> paths;
  std::set<std::vector<std::string>> made;
  while (paths.size() < static_cast<std::size_t>(kConstraints)) {
    domfix::EncoderPath path;
    std::string const& word = words[skewed(random, words.size())];
    std::string const& tag = tags[random() % tags.size()];
    unsigned const kind = random() % 100;
    if (kind < 45) {
      path.literal = word;
    } else if (kind < 55) {
      path.literal = word;
      path.properties = {properties[random() % properties.size()]};
    } else if (kind < 80) {
      path.stem = word;
    } else if (kind < 90) {
      path.stem = word;
      path.pos_class = pos_class(tag);
    } else if (kind < 94) {
      path.pos = tag;
    } else if (kind < 98) {
      path.pos_class = pos_class(tag);
      path.min_length = static_cast<std::uint16_t>(1 + random() % 4);
      path.max_length = static_cast<std::uint16_t>(*path.min_length + random() % 6);
    } else {
      path.properties = {properties[random() % properties.size()]};
    }
    if (!made.insert(domfix::symbols(path)).second) continue;
    path.id = static_cast<std::uint32_t>(paths.size() + 1);
    paths.push_back(std::move(path));
  }
  return paths;
}

class Document {
 public:
  Document()
      : handle_(nullptr, nullptr, qor::convert_string_to_api_options("{}")),
        blackboard_(&handle_, nullptr, nullptr, 0) {
    std::mt19937 random(29);
    std::vector<std::string> const words = make_words(random);
    std::vector<std::string> const tags = pos_tags();
    domain_ = std::make_shared<qor::DomainFacade>("bench");
    domain_->encoder = std::make_unique<qor::EncoderFacade>(
        domfix::encoder_network(make_constraints(words, tags, random)));

    blackboard_.annotations = std::make_shared<qor::AnnotationCollection>();
    std::uint32_t offset = 0;
    for (std::uint32_t t = 0; t < kTokens; t += kSentenceTokens) {
      auto* sentence = new qor::Sentence(offset, offset);
      for (std::uint32_t i = 0; i < kSentenceTokens; ++i) {
        std::string const& word = words[skewed(random, words.size())];
        auto* token = new qor::Token(word, offset, offset + static_cast<std::uint32_t>(word.size()));
        offset = token->end_offset + 1;
        std::string stem = word;
        stem[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(stem[0])));
        token->morph_data.emplace_back(tags[random() % tags.size()], stem, 0.0);
        if (random() % 3 == 0) token->morph_data.emplace_back(tags[random() % tags.size()], stem, 0.0);
        if (random() % 10 == 0) token->properties.insert("nf");
        sentence->annotations.push_back(token);
      }
      sentence->end_offset = offset;
      sentence->annotations.push_back(new qor::EndOfStream(offset));
      blackboard_.annotations->push_back(sentence);
    }
  }

  qor::Blackboard& blackboard() { return blackboard_; }
  std::shared_ptr<qor::DomainFacade> const& domain() const { return domain_; }

  std::size_t ids() const {
    std::size_t count = 0;
    for (qor::Annotation const& sentence : *blackboard_.annotations) {
      for (qor::Annotation const& member : static_cast<qor::Sentence const&>(sentence).annotations) {
        if (member.type == qor::Annotation::kToken) {
          count += static_cast<qor::Token const&>(member).encoded_ids.size();
        }
      }
    }
    return count;
  }

 private:
  qor::api::Analyzer handle_;
  qor::Blackboard blackboard_;
  std::shared_ptr<qor::DomainFacade> domain_;
};

void BM_EncodeStream(benchmark::State& state) {
  Document document;
  qor::encode_stream(document.blackboard(), document.domain());  // prepares the network
  for (auto _ : state) {
    state.PauseTiming();
    qor::clear_encoded_stream(document.blackboard());
    state.ResumeTiming();
    qor::encode_stream(document.blackboard(), document.domain());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kTokens));
  state.counters["ids"] = static_cast<double>(document.ids()) / kTokens;
}
BENCHMARK(BM_EncodeStream)->Unit(benchmark::kMillisecond);

// The chain of `levels` states, each left by two length arcs (any length up
// to 100 bytes) to the next, then the id 2.
std::shared_ptr<fst::StdVectorFst> branching_chain(int levels) {
  std::string const length =
      "sym:" + domfix::marker(9) + domfix::code_point(1) + domfix::code_point(100);
  std::string layout;
  for (int level = 0; level < levels; ++level) {
    std::string const arc =
        std::to_string(level) + " " + std::to_string(level + 1) + " " + length + "\n";
    layout += arc + arc;
  }
  return domfix::network(layout + std::to_string(levels) + " " + std::to_string(levels + 1) +
                         " sym:" + domfix::marker(0) + "2\nfinal " + std::to_string(levels + 1));
}

void BM_BranchingEmptyArcs(benchmark::State& state) {
  int const levels = static_cast<int>(state.range(0));
  auto domain = std::make_shared<qor::DomainFacade>("bench");
  domain->encoder = std::make_unique<qor::EncoderFacade>(branching_chain(levels));
  domfix::DocBuilder document("New");
  for (auto _ : state) {
    qor::clear_encoded_stream(document.blackboard());
    qor::encode_stream(document.blackboard(), domain);
  }
  state.SetComplexityN(std::int64_t{1} << levels);
  state.counters["ids"] = static_cast<double>(document.token(0)->encoded_ids.size());
}
BENCHMARK(BM_BranchingEmptyArcs)
    ->DenseRange(10, 22, 3)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace
