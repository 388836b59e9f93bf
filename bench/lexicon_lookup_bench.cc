// Domain lexicon lookup over a generated document.
//
// The domain file holds a literal lexicon of 100,000 names of one to four
// capitalised words drawn from a vocabulary of 20,000 generated words
// (written by the tests' domain-file fixtures). The document has about 1 MB
// of text in sentences of 20 tokens: lower-case words of the same shape,
// which no name holds, with a name of the lexicon laid in so that about 2%
// of the tokens begin a hit.
//
//   BM_AllDomainsLexiconLookup   all_domains_lexicon_lookup over the
//                                document: streams, lookups and insertions
//                                (tokens/s; "hits" is the number of
//                                concepts inserted); a fresh document is
//                                made outside the timing for every run

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "document/blackboard.h"
#include "domain/domain_facade.h"
#include "domain/lexicon_lookup.h"
#include "domain/load_domain.h"
#include "support/domfix/doc_builder.h"
#include "support/domfix/domain_layout.h"

namespace {

constexpr int kVocabulary = 20000;
constexpr int kEntries = 100000;
constexpr std::size_t kTextBytes = 1 << 20;
constexpr int kSentenceTokens = 20;

struct Fixture {
  std::vector<std::string> words;
  std::vector<std::string> filler;
  std::vector<std::string> names;
  std::string text;
  std::shared_ptr<qor::DomainFacade> domain;
  std::size_t tokens = 0;
};

Fixture const& fixture() {
  static Fixture const made = [] {
    Fixture f;
    std::mt19937 random(31);
    std::uniform_int_distribution<int> length(3, 9);
    std::uniform_int_distribution<int> letter('a', 'z');
    for (int i = 0; i < kVocabulary; ++i) {
      std::string word;
      for (int n = length(random); n > 0; --n) word += static_cast<char>(letter(random));
      f.filler.push_back(word);
      word[0] = static_cast<char>(word[0] - 'a' + 'A');
      f.words.push_back(word);
    }
    std::uniform_int_distribution<int> pick(0, kVocabulary - 1);
    std::uniform_int_distribution<int> name_length(1, 4);
    domfix::DomainLayout layout;
    auto& entries = layout.lexicons["literal"];
    for (int i = 0; i < kEntries; ++i) {
      std::string name;
      for (int n = name_length(random); n > 0; --n) {
        name += (name.empty() ? "" : " ") + f.words[pick(random)];
      }
      f.names.push_back(name);
      entries.push_back({name, i % 3 == 0 ? "Company" : "Person", "", {}});
    }
    auto const folder = std::filesystem::temp_directory_path() / "zentak_lexicon_lookup_bench";
    std::filesystem::create_directories(folder);
    domfix::write_domain(layout, (folder / "names.dom").string());
    f.domain = std::make_shared<qor::DomainFacade>("names");
    qor::load_domain(*f.domain, {folder.string()}, "names");
    std::filesystem::remove_all(folder);

    // A name begins at about 2% of the tokens.
    std::uniform_int_distribution<int> chance(0, 999);
    std::uniform_int_distribution<int> pick_name(0, kEntries - 1);
    int in_sentence = 0;
    while (f.text.size() < kTextBytes) {
      std::string piece =
          chance(random) < 20 ? f.names[pick_name(random)] : f.filler[pick(random)];
      f.text += piece;
      for (char c : piece) f.tokens += c == ' ' ? 1 : 0;
      ++f.tokens;
      f.text += ++in_sentence >= kSentenceTokens ? '\n' : ' ';
      if (in_sentence >= kSentenceTokens) in_sentence = 0;
    }
    f.text.pop_back();
    return f;
  }();
  return made;
}

void BM_AllDomainsLexiconLookup(benchmark::State& state) {
  Fixture const& f = fixture();
  std::size_t hits = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto doc = std::make_unique<domfix::DocBuilder>(f.text);
    qor::Blackboard& blackboard = doc->blackboard();
    blackboard.domain_files.emplace_back("names", f.domain);
    state.ResumeTiming();
    benchmark::DoNotOptimize(qor::all_domains_lexicon_lookup(blackboard));
    state.PauseTiming();
    hits = 0;
    for (qor::Annotation& sentence : *blackboard.annotations) {
      for (qor::Annotation& member : static_cast<qor::Sentence&>(sentence).annotations) {
        hits += member.type == qor::Annotation::kConcept &&
                        static_cast<qor::Concept&>(member).uri != "Sentence"
                    ? 1
                    : 0;
      }
    }
    doc.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * f.tokens));
  state.counters["hits"] = static_cast<double>(hits);
  state.counters["tokens"] = static_cast<double>(f.tokens);
}
BENCHMARK(BM_AllDomainsLexiconLookup)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
