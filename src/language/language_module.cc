/*
 * Builds the per-request tools that a LanguageModule hands out from its shared LanguageModuleData.
 * Each expression getter goes through compile, which keeps the last compiled Regex and its source
 * text in the data under that expression's own mutex, so documents of one language reuse a single
 * compilation. get_tokenizer makes a new facade on every call, from ICU's locale word iterator
 * when the configuration names a locale and otherwise from the compiled rule bytes.
 */
#include "language/language_module.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/rbbi.h>

#include <nlohmann/json.hpp>

#include "foundation/exception.h"
#include "foundation/zek_range.h"
#include "language/lookup_condition.h"
#include "language/tokenizer_facade.h"

namespace qor {
namespace {

// The two member pointers choose which pattern and which cache slot to use, so one function serves
// all three getters.
Regex compile(std::shared_ptr<LanguageModuleData> const& data,
              std::string LanguageModuleData::*expression,
              LanguageModuleData::CompiledExpression LanguageModuleData::*compiled) {
  // No data or an empty pattern gives an empty Regex without taking the lock.
  if (data == nullptr || (*data.*expression).empty()) return Regex();
  std::string const& text = *data.*expression;
  LanguageModuleData::CompiledExpression& last = (*data).*compiled;
  std::lock_guard<std::mutex> lock(last.mutex);
  // An empty cached regex (the first request) or a pattern text that differs from the one last
  // compiled triggers a compile; otherwise the cached one is returned.
  if (last.regex.empty() || last.text != text) {
    last.regex = Regex(zek::convert_range(text), false);
    last.text = text;
  }
  return last.regex;
}

}  // namespace

LanguageModuleData::LanguageModuleData() = default;

LanguageModuleData::~LanguageModuleData() {
  // Rules that are not owned point into compiled_tokenizer, which frees them itself.
  if (tokenizer_rules_owned) delete[] tokenizer_rules;
}

std::string LanguageModuleData::get_config_option(std::string const& key) const {
  if (config == nullptr || !config->is_object()) return std::string();
  auto const found = config->find(key);
  return found == config->end() ? std::string() : found->get<std::string>();
}

Regex LanguageModule::get_abbreviations() const {
  return compile(data, &LanguageModuleData::abbreviation_expression,
                 &LanguageModuleData::compiled_abbreviations);
}

Regex LanguageModule::get_apostrophes() const {
  return compile(data, &LanguageModuleData::apostrophe_expression,
                 &LanguageModuleData::compiled_apostrophes);
}

Regex LanguageModule::get_measures() const {
  return compile(data, &LanguageModuleData::measure_expression,
                 &LanguageModuleData::compiled_measures);
}

std::shared_ptr<TokenizerFacade> LanguageModule::get_tokenizer() const {
  if (data == nullptr) return nullptr;
  auto facade = std::make_shared<TokenizerFacade>();
  UErrorCode status = U_ZERO_ERROR;
  nlohmann::json const* config = data->config.get();
  // A configured locale takes precedence: the rule bytes are then not read at all.
  if (config != nullptr && config->is_object() && config->contains("tokenizer_locale")) {
    std::string const locale = config->at("tokenizer_locale").get<std::string>();
    facade->iterator.reset(
        icu::BreakIterator::createWordInstance(icu::Locale(locale.c_str()), status));
    if (U_FAILURE(status)) throw Exception("ERROR: Could not load tokenizer for locale :" + locale);
    return facade;
  }
  auto rules = std::make_unique<icu::RuleBasedBreakIterator>(data->tokenizer_rules,
                                                             data->tokenizer_rules_size, status);
  if (U_FAILURE(status)) throw Exception("ERROR: assigning tokenizer parser");
  // The non-owning pointer is taken before ownership moves into iterator, so both refer to the
  // same object.
  facade->rule_iterator = rules.get();
  facade->iterator = std::move(rules);
  return facade;
}

}  // namespace qor
