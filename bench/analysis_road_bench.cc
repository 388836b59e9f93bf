// The whole road through the C API, as a client drives it: text, analysis,
// a domain, results JSON. The workload (tests/support/road/) is an
// English-like language over the benchmark lexicon (tools/
// zentak_bench_lexicon, about 100,000 words with their readings) with the
// tiny test language's tokenizer rules, a domain of 100,000 lexicon entries
// and 1,000 rules of every kind, and about 1 MB of text in documents of
// about 4 KB with realistic token shapes.
//
//   BM_Analysis     analysis alone (qor_api_analyze_document)
//   BM_DomainJson   the domain and the results JSON, on documents analysed
//                   outside the timing
//   BM_Road         the whole road, one core
//   BM_RoadThreads  the whole road on 1, 2 and 4 threads sharing one engine,
//                   analyzer and domain, each thread taking every n-th
//                   document; tokens/s is the total over the threads
//   BM_Gazetteer    the road's analysis with a domain of names alone
//                   ("road_gazetteer": about 100,000 names, no rules) and
//                   the results JSON, one core; "names" counts the names
//                   it finds in the documents
//   BM_ReadBack     results JSON that the library wrote read back as a
//                   document ("input_type" "json"), documents of about
//                   0.1, 1 and 4 MB: the road's documents joined into one
//                   text, analysed and run through the domain (made once
//                   per size, outside the timing)
//
// tokens/s counts the tokens of the results; "allocs/token" the calls of
// operator new per token (counted by this program's own operator new, which
// the library's calls reach as well).

#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "support/road/road_workload.h"
#include "support/tiny_dapset_copy.h"
#include "zentak/api.h"

namespace {

thread_local std::size_t allocations = 0;

}  // namespace

// The library's operator delete frees with std::free, so only new is
// replaced; out of line, so that GCC does not pair its malloc with a delete.
__attribute__((noinline)) void* operator new(std::size_t size) {
  ++allocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}

namespace {

namespace fs = std::filesystem;

void check(qor_exception const& error, char const* call) {
  if (error.code != 0) throw std::runtime_error(std::string(call) + ": " + error.message);
}

// The installation in a temporary root, its handles, and the documents
// with their token counts; made once for every benchmark and thread.
struct Road {
  Road() {
    road::Words const words = road::read_words(ZENTAK_BENCH_LEXICON_LINES, ZENTAK_BENCH_QUERIES);
    road::Scale const scale;
    root = fs::temp_directory_path() / ("zentak_road_bench_" + std::to_string(::getpid()));
    fs::path const dapset = root / "dapset";
    zentak_test::copy_tiny_dapset(dapset);
    road::write_installation(dapset, ZENTAK_BENCH_LEXICON, words, scale);
    documents = road::documents(words, scale, 1 << 20, 7);

    qor_exception error = {0, {0}};
    std::string const options = R"({"root_path":")" + root.string() + R"("})";
    engine = qor_api_get_engine(options.data(), options.size(), &error);
    check(error, "qor_api_get_engine");
    analyzer = qor_api_get_analyzer(engine, R"({"language":"road"})", 0, &error);
    check(error, "qor_api_get_analyzer");
    domain = qor_api_load_domain(engine, "road_domain", "{}", 0, &error);
    check(error, "qor_api_load_domain");
    gazetteer = qor_api_load_domain(engine, "road_gazetteer", "{}", 0, &error);
    check(error, "qor_api_load_domain");
    for (std::string const& text : documents) {
      bytes += text.size();
      names += concepts(results(text, gazetteer));
      std::string const json = results(text, domain);
      nlohmann::json const parsed = nlohmann::json::parse(json);
      for (auto const& sentence : parsed["sentences"]) {
        for (auto const& member : sentence[3]) {
          if (member[0] == 3) ++tokens;
        }
      }
      json_bytes += json.size();
    }
  }
  ~Road() {
    for (qor_object* handle : {gazetteer, domain, analyzer, engine}) {
      qor_api_dec_ref(handle, nullptr);
    }
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }

  qor_object* analyse(std::string const& text) const {
    qor_exception error = {0, {0}};
    qor_object* const result =
        qor_api_analyze_document(analyzer, text.data(), text.size(), "{}", 0, &error);
    check(error, "qor_api_analyze_document");
    return result;
  }

  // The results JSON of `with` over an analysed document, which it
  // releases.
  std::size_t domain_json(qor_object* result, qor_object* with) const {
    qor_exception error = {0, {0}};
    qor_api_domain_process(with, result, &error);
    check(error, "qor_api_domain_process");
    std::size_t length = 0;
    benchmark::DoNotOptimize(qor_api_get_result_json_buffer(result, &length, &error));
    check(error, "qor_api_get_result_json_buffer");
    qor_api_dec_ref(result, nullptr);
    return length;
  }

  std::size_t domain_json(qor_object* result) const { return domain_json(result, domain); }

  std::string results(std::string const& text, qor_object* with) const {
    qor_object* const result = analyse(text);
    qor_exception error = {0, {0}};
    qor_api_domain_process(with, result, &error);
    std::size_t length = 0;
    char const* const json = qor_api_get_result_json_buffer(result, &length, &error);
    check(error, "the results JSON");
    std::string copy(json, length);
    qor_api_dec_ref(result, nullptr);
    return copy;
  }

  // The concepts of results JSON other than the sentences'.
  static std::size_t concepts(std::string const& json) {
    std::size_t found = 0;
    nlohmann::json const parsed = nlohmann::json::parse(json);
    for (auto const& sentence : parsed["sentences"]) {
      for (auto const& member : sentence[3]) {
        if (member[0] == 2 && member[3] != "Sentence") ++found;
      }
    }
    return found;
  }

  fs::path root;
  std::vector<std::string> documents;
  std::size_t bytes = 0;
  std::size_t json_bytes = 0;
  std::size_t tokens = 0;
  std::size_t names = 0;
  qor_object* engine = nullptr;
  qor_object* analyzer = nullptr;
  qor_object* domain = nullptr;
  qor_object* gazetteer = nullptr;
};

Road const& road_workload() {
  static Road const made;
  return made;
}

void report(benchmark::State& state, Road const& road, std::size_t allocated) {
  auto const runs = static_cast<double>(state.iterations());
  state.counters["tokens"] = static_cast<double>(road.tokens);
  state.counters["tokens/s"] =
      benchmark::Counter(static_cast<double>(road.tokens) * runs, benchmark::Counter::kIsRate);
  state.counters["allocs/token"] =
      static_cast<double>(allocated) / (static_cast<double>(road.tokens) * runs);
  state.SetBytesProcessed(static_cast<std::int64_t>(road.bytes) * state.iterations());
}

void BM_Analysis(benchmark::State& state) {
  Road const& road = road_workload();
  std::size_t const before = allocations;
  for (auto _ : state) {
    for (std::string const& text : road.documents) qor_api_dec_ref(road.analyse(text), nullptr);
  }
  report(state, road, allocations - before);
}
BENCHMARK(BM_Analysis)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_DomainJson(benchmark::State& state) {
  Road const& road = road_workload();
  std::vector<qor_object*> results;
  std::size_t allocated = 0;
  for (auto _ : state) {
    state.PauseTiming();
    for (std::string const& text : road.documents) results.push_back(road.analyse(text));
    std::size_t const before = allocations;
    state.ResumeTiming();
    for (qor_object* result : results) road.domain_json(result);
    allocated += allocations - before;
    results.clear();
  }
  report(state, road, allocated);
  state.counters["JSON MB/s"] = benchmark::Counter(
      static_cast<double>(road.json_bytes) * static_cast<double>(state.iterations()) / 1e6,
      benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DomainJson)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_Road(benchmark::State& state) {
  Road const& road = road_workload();
  std::size_t const before = allocations;
  for (auto _ : state) {
    for (std::string const& text : road.documents) road.domain_json(road.analyse(text));
  }
  report(state, road, allocations - before);
}
BENCHMARK(BM_Road)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_Gazetteer(benchmark::State& state) {
  Road const& road = road_workload();
  std::size_t const before = allocations;
  for (auto _ : state) {
    for (std::string const& text : road.documents) {
      road.domain_json(road.analyse(text), road.gazetteer);
    }
  }
  report(state, road, allocations - before);
  state.counters["names"] = static_cast<double>(road.names);
}
BENCHMARK(BM_Gazetteer)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The results JSON, with the domain's concepts, of a text of the road's
// documents (taken in turn, joined by blank lines) long enough for about
// `json_bytes` of JSON.
std::string written_document(Road const& road, std::size_t json_bytes) {
  std::size_t const text_bytes = json_bytes * road.bytes / road.json_bytes;
  std::string text;
  for (std::size_t i = 0; text.size() < text_bytes; ++i) {
    text += road.documents[i % road.documents.size()];
    text += "\n\n";
  }
  return road.results(text, road.domain);
}

void BM_ReadBack(benchmark::State& state) {
  Road const& road = road_workload();
  static std::map<std::int64_t, std::string> written;
  std::string& json = written[state.range(0)];
  if (json.empty()) json = written_document(road, static_cast<std::size_t>(state.range(0)) * 1000);
  char const options[] = R"({"input_type":"json"})";
  for (auto _ : state) {
    qor_exception error = {0, {0}};
    qor_object* const result =
        qor_api_analyze_document(road.analyzer, json.data(), json.size(), options, 0, &error);
    check(error, "qor_api_analyze_document");
    qor_api_dec_ref(result, nullptr);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(json.size()) * state.iterations());
  state.counters["JSON bytes"] = static_cast<double>(json.size());
}
BENCHMARK(BM_ReadBack)->Arg(100)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_RoadThreads(benchmark::State& state) {
  Road const& road = road_workload();
  auto const first = static_cast<std::size_t>(state.thread_index());
  auto const step = static_cast<std::size_t>(state.threads());
  std::size_t tokens = 0;
  for (auto _ : state) {
    for (std::size_t i = first; i < road.documents.size(); i += step) {
      road.domain_json(road.analyse(road.documents[i]));
    }
  }
  // Each thread's share of the tokens, as the share of the text it took.
  std::size_t bytes = 0;
  for (std::size_t i = first; i < road.documents.size(); i += step) {
    bytes += road.documents[i].size();
  }
  tokens = road.tokens * bytes / road.bytes;
  state.counters["tokens/s"] = benchmark::Counter(
      static_cast<double>(tokens) * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RoadThreads)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->Threads(1)
    ->Threads(2)
    ->Threads(4)
    ->UseRealTime();

}  // namespace
