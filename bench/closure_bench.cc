// Counted closures of the network builder, over growing counts: the
// formatted string "(u){n}" for a unit u of one or ten arcs, and the arc line
// "regex:(a){n}", each pushed into a new builder and closed as a rule (no
// determinisation or minimisation). One iteration builds one rule; the
// complexity is fitted over the states the closure builds (count times the
// unit's states), and peak_rss_mb is the process's peak resident set over the
// run.

#include <cstdint>
#include <string>

#include <benchmark/benchmark.h>
#include <fst/vector-fst.h>

#include "afst/builder.h"
#include "afst/text_input.h"
#include "peak_rss.h"

namespace {

template <class Push>
void run(benchmark::State& state, int64_t unit_arcs, Push push) {
  zentak_bench::reset_peak_rss();
  for (auto _ : state) {
    qor::afst::Builder builder;
    builder.open_rule();
    push(builder);
    builder.close_rule();
    benchmark::DoNotOptimize(builder.current->network->NumStates());
  }
  state.SetComplexityN((unit_arcs + 1) * state.range(1));
  state.counters["peak_rss_mb"] = zentak_bench::peak_rss_bytes() / 1e6;
}

// Arguments: the unit's arcs, the count.
void BM_FormattedClosure(benchmark::State& state) {
  std::string const text = "(" + std::string(static_cast<size_t>(state.range(0)), 'a') + "){" +
                           std::to_string(state.range(1)) + "}";
  run(state, state.range(0),
      [&](qor::afst::Builder& builder) { qor::afst::add_formatted_string(&builder, text); });
}
BENCHMARK(BM_FormattedClosure)
    ->ArgsProduct({{1}, {1250, 2500, 5000, 10000}})
    ->ArgsProduct({{10}, {625, 1250, 2500, 5000}})
    ->Complexity()
    ->Unit(benchmark::kMillisecond);

// Larger units up to the highest count: 99 arcs ten thousand times are the
// million states a closure may build (one arc more is refused).
void BM_FormattedClosureLarge(benchmark::State& state) { BM_FormattedClosure(state); }
BENCHMARK(BM_FormattedClosureLarge)
    ->ArgsProduct({{10}, {10000}})
    ->ArgsProduct({{99}, {2500, 5000, 10000}})
    ->Complexity()
    ->Unit(benchmark::kMillisecond);

void BM_RegexClosure(benchmark::State& state) {
  std::string const line = "regex:(a){" + std::to_string(state.range(1)) + "}";
  run(state, 1, [&](qor::afst::Builder& builder) { qor::afst::push_arcs_line(builder, line); });
}
BENCHMARK(BM_RegexClosure)
    ->ArgsProduct({{1}, {1250, 2500, 5000, 10000}})
    ->Complexity()
    ->Unit(benchmark::kMillisecond);

}  // namespace
