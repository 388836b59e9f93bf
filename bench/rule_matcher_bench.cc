// Rule matching over a generated domain and document: 1,000 rules (70%
// sequences of 2-4 tokens, 15% a token and a concept, 10% two tokens with a
// gap between them, 5% beginning with any token), token ids drawn from 5,000
// with a power-law skew as word frequencies are, over 100,000 tokens in
// sentences of 20 tokens drawn the same way, with a concept in every third
// sentence; encoded ids are set directly. Each rule is stored twice: once
// for the backtracking matcher ("rt=1") and once marked as the compiler
// marks sequences ("rt=2"), which the forward matcher serves except the
// rules with a gap.
//
//   BM_PreFilter  every rule's pre-filter on every sentence (rule tests/s;
//                 "rejected" is the share of tests that fail, "allocations"
//                 the number of heap allocations per test)
//   BM_Match/1    the pre-filter, then get_matcher and match for each
//                 candidate, all rules "rt=1" (tokens/s for all rules;
//                 "paths" per second)
//   BM_Match/2    the same with the rules "rt=2" ("forward" is the share of
//                 rules the forward matcher serves)

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <atomic>
#include <cstdlib>
#include <new>

#include <unistd.h>

#include "afst/store.h"
#include "document/annotation.h"
#include "matching/matcher_interface.h"
#include "matching/rule_facade.h"
#include "support/domfix/domain_layout.h"

namespace {

// Every heap allocation of the program, counted.
std::atomic<int64_t> allocations{0};

}  // namespace

// The library's operator delete frees with std::free, so only new is
// replaced. Kept out of line: inlined, GCC pairs its malloc with the sized
// delete and warns of a mismatch.
__attribute__((noinline)) void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}

namespace {

constexpr int kRules = 1000;
constexpr int kTokenIds = 5000;
constexpr int kConceptIds = 20;
constexpr int kSentences = 5000;
constexpr int kSentenceLength = 20;

// Ranks 1..n with probability proportional to 1/rank.
class Zipf {
 public:
  explicit Zipf(int n) {
    double sum = 0;
    for (int k = 1; k <= n; ++k) cumulative_.push_back(sum += 1.0 / k);
  }
  template <class Random>
  uint32_t operator()(Random& random) {
    double const x = std::uniform_real_distribution<double>(0, cumulative_.back())(random);
    return static_cast<uint32_t>(std::lower_bound(cumulative_.begin(), cumulative_.end(), x) -
                                 cumulative_.begin() + 1);
  }

 private:
  std::vector<double> cumulative_;
};

std::string tk(uint32_t id) { return "tk:" + std::to_string(id); }

domfix::RuleLayout make_rule_layout(int i, std::mt19937& random, Zipf& words) {
  domfix::RuleLayout layout;
  layout.identity = "rule:R" + std::to_string(i);
  layout.line = i + 1;
  int const kind = static_cast<int>(random() % 100);
  std::string net = "0 1 cap:1\n";
  std::string bitset;
  int state = 1;
  auto add = [&](std::string const& label) {
    net += std::to_string(state) + " " + std::to_string(state + 1) + " " + label + "\n";
    ++state;
  };
  auto add_bitset = [&](std::vector<std::string> const& labels) {
    for (std::size_t k = 0; k < labels.size(); ++k) {
      bitset += std::to_string(k) + " " + std::to_string(k + 1) + " " + labels[k] + "\n";
    }
    bitset += "final " + std::to_string(labels.size());
  };
  if (kind < 70) {
    std::vector<std::string> labels;
    int const length = 2 + static_cast<int>(random() % 3);
    for (int k = 0; k < length; ++k) labels.push_back(tk(words(random)));
    for (auto const& l : labels) add(l);
    add_bitset(labels);
  } else if (kind < 85) {
    std::string const first = tk(words(random));
    std::string const concept = "cn:" + std::to_string(1 + random() % kConceptIds);
    add(first);
    add(concept);
    add_bitset({first, concept});
  } else if (kind < 95) {
    std::string const first = tk(words(random));
    std::string const last = tk(words(random));
    add(first);
    add("short");
    add(last);
    add_bitset({first, last});
  } else {
    std::string const second = tk(words(random));
    add("any");
    add(second);
    add_bitset({second});
    layout.tlb = std::vector<uint32_t>{0x90000000u};
  }
  add("capend:1");
  net += "final " + std::to_string(state);
  layout.network = net;
  layout.bitset = bitset;
  return layout;
}

struct Setup {
  Setup() {
    std::filesystem::path const path = std::filesystem::temp_directory_path() /
                                       ("rule_matcher_bench_" + std::to_string(getpid()) + ".dom");
    std::mt19937 random(17);
    Zipf words(kTokenIds);
    domfix::DomainLayout domain;
    domain.side_file = false;
    for (int i = 0; i < kRules; ++i) {
      domfix::RuleLayout layout = make_rule_layout(i, random, words);
      domain.rules.push_back(layout);
      layout.identity += "_rt2";
      layout.rt = 2;
      domain.rules.push_back(layout);
    }
    domfix::write_domain(domain, path);
    auto db = qor::afst::serialization::open_file(path);
    for (std::size_t i = 0; i < domain.rules.size(); ++i) {
      auto const& layout = domain.rules[i];
      (i % 2 == 0 ? rules : rt2_rules)
          .push_back(qor::make_rule(db, layout.rule_key(), layout.attributes()));
    }
    db.reset();
    std::filesystem::remove(path);

    for (int s = 0; s < kSentences; ++s) sentences.push_back(make_sentence(random, words));
  }

  std::unique_ptr<qor::Sentence> make_sentence(std::mt19937& random, Zipf& words) {
    auto sentence = std::make_unique<qor::Sentence>(0, kSentenceLength * 6);
    int const concept_at = random() % 3 == 0 ? static_cast<int>(random() % (kSentenceLength - 1)) : -1;
    qor::Concept* open = nullptr;
    for (int t = 0; t < kSentenceLength; ++t) {
      auto const begin = static_cast<uint32_t>(t * 6);
      if (t == concept_at) {
        uint32_t const id = 1 + random() % kConceptIds;
        open = new qor::Concept("C" + std::to_string(id), begin, begin + 11);
        open->push(id);
        sentence->encoded_ids.insert(0x20000000u | id);
        sentence->annotations.push_back(open);
      }
      auto* token = new qor::Token("w", begin, begin + 5);
      uint32_t const id = words(random);
      token->push(id);
      sentence->encoded_ids.insert(0x10000000u | id);
      sentence->annotations.push_back(token);
      if (open != nullptr && t == concept_at + 1) {
        auto* end = new qor::EndAnnotation(begin + 5);
        end->add(open);
        open->end_annotation = end;
        sentence->annotations.push_back(end);
        open = nullptr;
      }
    }
    sentence->annotations.push_back(new qor::EndOfStream(kSentenceLength * 6));
    return sentence;
  }

  std::vector<std::shared_ptr<qor::RuleInterface>> rules;
  std::vector<std::shared_ptr<qor::RuleInterface>> rt2_rules;
  std::vector<std::unique_ptr<qor::Sentence>> sentences;
};

Setup& setup() {
  static Setup instance;
  return instance;
}

void BM_PreFilter(benchmark::State& state) {
  Setup& s = setup();
  int64_t tests = 0;
  int64_t rejected = 0;
  int64_t const allocations_before = allocations.load();
  for (auto _ : state) {
    for (auto const& sentence : s.sentences) {
      for (auto const& rule : s.rules) {
        bool const candidate = rule->is_candidate(sentence.get());
        rejected += candidate ? 0 : 1;
        benchmark::DoNotOptimize(candidate);
      }
      tests += static_cast<int64_t>(s.rules.size());
    }
  }
  state.SetItemsProcessed(tests);
  state.counters["rejected"] = static_cast<double>(rejected) / static_cast<double>(tests);
  state.counters["allocations"] =
      static_cast<double>(allocations.load() - allocations_before) / static_cast<double>(tests);
}
BENCHMARK(BM_PreFilter)->Unit(benchmark::kMillisecond);

void BM_Match(benchmark::State& state) {
  Setup& s = setup();
  auto const& rules = state.range(0) == 1 ? s.rules : s.rt2_rules;
  int64_t tokens = 0;
  int64_t paths = 0;
  for (auto _ : state) {
    for (auto const& sentence : s.sentences) {
      for (auto const& rule : rules) {
        if (!rule->is_candidate(sentence.get())) continue;
        auto matcher = rule->get_matcher();
        matcher->match(sentence->annotations.begin(), sentence->annotations.end());
        paths += static_cast<int64_t>(matcher->matches().size());
      }
      tokens += kSentenceLength;
    }
  }
  state.SetItemsProcessed(tokens);
  state.counters["paths"] = benchmark::Counter(static_cast<double>(paths), benchmark::Counter::kIsRate);
  auto const forward = std::count_if(rules.begin(), rules.end(), [](auto const& rule) {
    return dynamic_cast<qor::matcher::forward::RuleFacade const*>(rule.get()) != nullptr;
  });
  state.counters["forward"] = static_cast<double>(forward) / static_cast<double>(rules.size());
}
BENCHMARK(BM_Match)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
