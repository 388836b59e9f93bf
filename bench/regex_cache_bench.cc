// Lookups of already compiled patterns in the process-wide regular-expression
// cache, which one mutex guards for the whole lookup. Run with several
// threads to see what that lock costs under contention.

#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "foundation/regex.h"

namespace {

std::vector<std::string> const& patterns() {
  static std::vector<std::string> const all = [] {
    std::vector<std::string> out;
    for (int i = 0; i < 64; ++i) out.push_back("(?:pattern_" + std::to_string(i) + ")[a-z]+\\d*");
    for (auto const& pattern : out) qor::zek_regex(pattern);
    return out;
  }();
  return all;
}

void BM_RegexCacheHit(benchmark::State& state) {
  auto const& all = patterns();
  std::size_t next = static_cast<std::size_t>(state.thread_index());
  for (auto _ : state) {
    benchmark::DoNotOptimize(qor::zek_regex(all[next]));
    next = (next + 1) % all.size();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RegexCacheHit)->ThreadRange(1, 8)->UseRealTime();

// The same pattern from every thread: the cached expression's reference
// count is shared as well as the lock.
void BM_RegexCacheHitSamePattern(benchmark::State& state) {
  std::string const& pattern = patterns().front();
  for (auto _ : state) benchmark::DoNotOptimize(qor::zek_regex(pattern));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RegexCacheHitSamePattern)->ThreadRange(1, 8)->UseRealTime();

}  // namespace
