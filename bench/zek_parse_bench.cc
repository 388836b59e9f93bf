// Parsing of rule sources: a generated 1 MB source of every statement kind
// (about 5% multi-byte text) through parse_zentak_source and through the
// define scan, and the construction of the statement grammar that each parse
// pays for. Bytes per second and statements per second are per core: each
// parse runs on one thread.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

#include "compiler/frontend/blackboard.h"
#include "compiler/frontend/define_scan.h"
#include "compiler/frontend/domain_parser.h"
#include "compiler/frontend/grammar_context.h"
#include "compiler/frontend/parse_entry.h"
#include "support/zek_source_generator.h"

namespace {

constexpr std::size_t kSourceBytes = 1 << 20;

std::string const& source() {
  static std::string const text = zentak_test::generate_zek_source(2024, kSourceBytes);
  return text;
}

std::shared_ptr<qor::compiler::Blackboard> build_blackboard() {
  auto blackboard = std::make_shared<qor::compiler::Blackboard>();
  blackboard->code_mask = ~std::uint64_t{0};
  blackboard->plugin_calls_disabled = false;
  blackboard->set_source_filename("bench.zek");
  return blackboard;
}

void BM_ParseSource(benchmark::State& state) {
  std::string const& text = source();
  std::size_t statements = 0;
  for (auto _ : state) {
    auto const blackboard = build_blackboard();
    auto const result = qor::compiler::parse_zentak_source(*blackboard, text, "", nullptr);
    if (!result.ok) state.SkipWithError("the generated source does not parse");
    statements = result.root.statements.size();
    benchmark::DoNotOptimize(result.root.statements.data());
    qor::compiler::get_ctx().set_blackboard(nullptr);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.counters["statements/s"] = benchmark::Counter(
      static_cast<double>(statements * state.iterations()), benchmark::Counter::kIsRate);
  state.counters["statements"] = static_cast<double>(statements);
}
BENCHMARK(BM_ParseSource)->Unit(benchmark::kMillisecond);

void BM_DefineScan(benchmark::State& state) {
  std::string const& text = source();
  for (auto _ : state) {
    auto const blackboard = build_blackboard();
    auto const result = qor::compiler::parse_variable_data(*blackboard, text, "");
    if (!result.ok) state.SkipWithError("the define scan failed");
    benchmark::DoNotOptimize(result.root.statements.data());
    qor::compiler::get_ctx().set_blackboard(nullptr);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_DefineScan)->Unit(benchmark::kMillisecond);

void BM_BuildDomainParser(benchmark::State& state) {
  for (auto _ : state) {
    qor::compiler::DomainParser const parser;
    benchmark::DoNotOptimize(&parser);
  }
}
BENCHMARK(BM_BuildDomainParser)->Unit(benchmark::kMicrosecond);

}  // namespace
