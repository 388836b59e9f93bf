// Analyses through the C API of inputs whose cost once grew faster than
// their length, over growing sizes, with the fitted complexity
// (Complexity()) of each:
//
//   BM_RepairMarkRun/<mark>   runs of ".", "!" or "?":
//                             one long sentence that sentence repair cuts at
//                             its token limit again and again
//   BM_AbbreviationRun        a run of letters, periods and dashes
//                             ("Ab.C-"...): one word for the sentence
//                             splitter's abbreviation test at every period
//   *_1MB                     the same at one megabyte
//   BM_AnalysisPeakRss        the whole road on 1, 2 and 4 MB of plain text:
//                             analysis, the domain "geo" and the results
//                             JSON; peak_MB_per_MB is the peak resident set
//                             the run added, per megabyte of text
//
// The program is linked with libzentak.so: run with another build's library
// first on LD_LIBRARY_PATH to measure that build. The tiny installation is
// copied into a temporary root (the engine writes its rule cache beside the
// rules).

#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>

#include <benchmark/benchmark.h>

#include "peak_rss.h"
#include "support/tiny_dapset_copy.h"
#include "zentak/api.h"

namespace {

namespace fs = std::filesystem;

class Installation {
 public:
  Installation() {
    root_ = fs::temp_directory_path() / ("zentak_bounded_bench_" + std::to_string(::getpid()));
    zentak_test::copy_tiny_dapset(root_ / "dapset");
    std::string const options = R"({"root_path":")" + root_.string() + R"("})";
    qor_exception error{};
    engine_ = qor_api_get_engine(options.data(), options.size(), &error);
    analyzer_ = qor_api_get_analyzer(engine_, R"({"language":"tiny"})", 0, &error);
    geo_ = qor_api_load_domain(engine_, "geo", "{}", 0, &error);
  }
  ~Installation() {
    qor_api_dec_ref(geo_, nullptr);
    qor_api_dec_ref(analyzer_, nullptr);
    qor_api_dec_ref(engine_, nullptr);
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  qor_object* analyzer() const { return analyzer_; }
  qor_object* geo() const { return geo_; }

 private:
  fs::path root_;
  qor_object* engine_ = nullptr;
  qor_object* analyzer_ = nullptr;
  qor_object* geo_ = nullptr;
};

Installation const& installation() {
  static Installation const made;
  return made;
}

std::string repeat(char const* unit, std::size_t size) {
  std::string text;
  text.reserve(size + std::strlen(unit));
  while (text.size() < size) text += unit;
  return text;
}

// Analyses `text` once per iteration, with the results JSON; counts the
// sentences by their results rows.
void analyse(benchmark::State& state, std::string const& text) {
  qor_object* const analyzer = installation().analyzer();
  if (analyzer == nullptr) {
    state.SkipWithError("no analyzer for the tiny language");
    return;
  }
  std::size_t json_bytes = 0;
  for (auto _ : state) {
    qor_exception error{};
    qor_object* const result =
        qor_api_analyze_document(analyzer, text.data(), text.size(), "{}", 0, &error);
    if (result == nullptr) {
      state.SkipWithError(error.message);
      return;
    }
    qor_api_get_result_json_buffer(result, &json_bytes, &error);
    qor_api_dec_ref(result, nullptr);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.SetComplexityN(static_cast<std::int64_t>(text.size()));
  state.counters["json_bytes"] = static_cast<double>(json_bytes);
}

void BM_RepairMarkRun(benchmark::State& state, char const* unit) {
  analyse(state, repeat(unit, static_cast<std::size_t>(state.range(0))));
}
BENCHMARK_CAPTURE(BM_RepairMarkRun, period, ".")
    ->RangeMultiplier(2)
    ->Range(8 << 10, 128 << 10)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
BENCHMARK_CAPTURE(BM_RepairMarkRun, exclamation, "!")
    ->RangeMultiplier(2)
    ->Range(8 << 10, 128 << 10)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
BENCHMARK_CAPTURE(BM_RepairMarkRun, question, "?")
    ->RangeMultiplier(2)
    ->Range(8 << 10, 128 << 10)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
BENCHMARK_CAPTURE(BM_RepairMarkRun, period_1MB, ".")->Arg(1 << 20)->Unit(benchmark::kMillisecond);

constexpr char kAbbreviationUnit[] = "Ab.C-";

void BM_AbbreviationRun(benchmark::State& state) {
  analyse(state, repeat(kAbbreviationUnit, static_cast<std::size_t>(state.range(0))));
}
BENCHMARK(BM_AbbreviationRun)
    ->RangeMultiplier(2)
    ->Range(8 << 10, 128 << 10)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

void BM_AbbreviationRun_1MB(benchmark::State& state) {
  analyse(state, repeat(kAbbreviationUnit, 1 << 20));
}
BENCHMARK(BM_AbbreviationRun_1MB)->Unit(benchmark::kMillisecond);

// Sentences of 5 to 19 words of the tiny language and of the names "geo"
// knows, a paragraph now and then.
std::string plain_text(std::size_t size) {
  static char const* const kWords[] = {"the",   "dog",    "cat",    "lives", "in",   "New",
                                       "York",  "John",   "Zorvex", "house", "big",  "walks",
                                       "Paris", "London", "Smith",  "a",     "city", "boat"};
  std::mt19937 random(1);
  std::string text;
  text.reserve(size + 200);
  while (text.size() < size) {
    int const words = 5 + static_cast<int>(random() % 15);
    for (int i = 0; i < words; ++i) {
      text += kWords[random() % std::size(kWords)];
      text += ' ';
    }
    text.back() = '.';
    text += random() % 6 == 0 ? "\n" : " ";
  }
  return text;
}

void BM_AnalysisPeakRss(benchmark::State& state) {
  Installation const& made = installation();
  if (made.analyzer() == nullptr || made.geo() == nullptr) {
    state.SkipWithError("no analyzer or domain in the tiny installation");
    return;
  }
  std::string const text = plain_text(static_cast<std::size_t>(state.range(0)) << 20);
  double added = 0;
  for (auto _ : state) {
    zentak_bench::reset_peak_rss();
    double const before = zentak_bench::peak_rss_bytes();
    qor_exception error{};
    qor_object* const result =
        qor_api_analyze_document(made.analyzer(), text.data(), text.size(), "{}", 0, &error);
    if (result == nullptr || qor_api_domain_process(made.geo(), result, &error) == nullptr) {
      state.SkipWithError(error.message);
      return;
    }
    std::size_t json_bytes = 0;
    qor_api_get_result_json_buffer(result, &json_bytes, &error);
    added = zentak_bench::peak_rss_bytes() - before;
    qor_api_dec_ref(result, nullptr);
  }
  double const megabytes = static_cast<double>(text.size()) / (1 << 20);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.counters["peak_MB_per_MB"] = added / (1 << 20) / megabytes;
}
BENCHMARK(BM_AnalysisPeakRss)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
