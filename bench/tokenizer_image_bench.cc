// What a document pays for its tokenizer: a break iterator made from the
// language's compiled rule image (read in place, never copied), against
// compiling the rule text, which the rule cache exists to avoid. The rules
// are the test language's (tests/data/dapset/tiny.rules).

#include <memory>
#include <string>

#include <benchmark/benchmark.h>
#include <unicode/parseerr.h>
#include <unicode/rbbi.h>
#include <unicode/unistr.h>

#include "foundation/file.h"
#include "language/language_module.h"
#include "language/tokenizer_facade.h"

namespace {

icu::UnicodeString rule_text() {
  return icu::UnicodeString::fromUTF8(qor::file::load(ZENTAK_TINY_RULES));
}

void BM_TokenizerFromImage(benchmark::State& state) {
  UParseError parse_error;
  UErrorCode status = U_ZERO_ERROR;
  icu::RuleBasedBreakIterator compiled(rule_text(), parse_error, status);
  if (U_FAILURE(status)) {
    state.SkipWithError("the rules do not compile");
    return;
  }
  qor::LanguageModule module;
  module.data = std::make_shared<qor::LanguageModuleData>();
  module.data->tokenizer_rules = compiled.getBinaryRules(module.data->tokenizer_rules_size);
  for (auto _ : state) {
    auto tokenizer = module.get_tokenizer();
    benchmark::DoNotOptimize(tokenizer);
  }
}
BENCHMARK(BM_TokenizerFromImage);

void BM_TokenizerFromRuleText(benchmark::State& state) {
  icu::UnicodeString const rules = rule_text();
  for (auto _ : state) {
    UParseError parse_error;
    UErrorCode status = U_ZERO_ERROR;
    icu::RuleBasedBreakIterator compiled(rules, parse_error, status);
    benchmark::DoNotOptimize(status);
  }
}
BENCHMARK(BM_TokenizerFromRuleText)->Unit(benchmark::kMillisecond);

}  // namespace
