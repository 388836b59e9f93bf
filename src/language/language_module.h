// A loaded language: its configuration, compiled tokenizer rules and token
// map, lookup descriptors, HMM tables, part-of-speech disambiguator, lookup
// conditions and the expressions that find abbreviations, apostrophes and
// measures. The data is loaded once per
// engine and shared read-only by every analyzer and document of the
// language; each document makes its own tokenizer and expressions from it.

#ifndef ZENTAK_LANGUAGE_LANGUAGE_MODULE_H_
#define ZENTAK_LANGUAGE_LANGUAGE_MODULE_H_

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>
#include <unicode/uversion.h>

#include "foundation/file_version.h"
#include "foundation/regex.h"
#include "language/hmm_resource.h"
#include "language/lookup_descriptor.h"

U_NAMESPACE_BEGIN
class RuleBasedBreakIterator;
U_NAMESPACE_END

namespace qor {

namespace afst {
class AFst;
}  // namespace afst

class LookupConditionInterface;
struct TokenizerFacade;

// Written only while the engine builds it; read-only afterwards, except for
// the two time stamps.
struct LanguageModuleData {
  LanguageModuleData();
  ~LanguageModuleData();
  LanguageModuleData(LanguageModuleData const&) = delete;
  LanguageModuleData& operator=(LanguageModuleData const&) = delete;

  // The value of the configuration's top-level `key`; "" when the
  // configuration is not an object or lacks the key. Throws the JSON
  // library's type error for a value that is not a string.
  std::string get_config_option(std::string const& key) const;

  // The parsed language configuration. Descriptors point into it.
  std::shared_ptr<nlohmann::json> config;
  // Tokenizer rule status to the entries of the token map.
  std::multimap<std::int32_t, std::string> token_map;
  // The iterator compiled from the rule text when the rules were compiled
  // while loading: `tokenizer_rules` then points into it. Empty when the
  // rules came from the cache file.
  std::shared_ptr<icu::RuleBasedBreakIterator> compiled_tokenizer;
  // The compiled ICU break rules; tokenizers read them in place. Owned
  // (and freed with this object) when read from the cache file.
  std::uint32_t tokenizer_rules_size = 0;
  std::uint8_t const* tokenizer_rules = nullptr;
  bool tokenizer_rules_owned = false;
  // The main lookup chain, the chain for unknown words, and the chains that
  // are looked up by name.
  std::vector<core::MorphDataDescriptor> morph_chain;
  std::vector<core::MorphDataDescriptor> not_found;
  std::map<std::string, std::vector<core::MorphDataDescriptor>> named_chains;
  // The resolved ".language" path, and the same path as recorded when its
  // time stamp was taken.
  std::string language_file;
  std::string timestamp_file;
  // Patterns in the rule language's notation (see foundation/zek_range.h);
  // empty when the language has none.
  std::string abbreviation_expression;
  std::string apostrophe_expression;
  std::string measure_expression;
  // The three as last compiled by LanguageModule's getters, with the text
  // they were compiled from, for every document of the language: compiling
  // them for each document cost more than analysing a short one.
  struct CompiledExpression {
    std::mutex mutex;
    std::string text;
    Regex regex;
  };
  mutable CompiledExpression compiled_abbreviations;
  mutable CompiledExpression compiled_apostrophes;
  mutable CompiledExpression compiled_measures;
  core::hmm::Resource hmm;
  // The part-of-speech disambiguator; empty when the language has none.
  std::shared_ptr<afst::AFst> postagger;
  std::vector<std::shared_ptr<LookupConditionInterface>> conditions;
  // Configuration "detect_headers": whether sentence splitting looks for
  // headings.
  bool detect_headers = true;
  // The version of the ".language" file the configuration was read from, by
  // which the engine's cache tells a replacement even within the second.
  // Set while loading, before the data is shared.
  FileVersion config_version;
  // Modification time of the ".language" file and time of the last request,
  // in seconds since the epoch; -1 for none. Release stores, acquire loads.
  std::atomic<std::int64_t> last_write_time_stamp{-1};
  std::atomic<std::int64_t> last_access{-1};
};

// The handle an engine gives for one request of a language.
struct LanguageModule {
  // The expressions of the data, compiled case-sensitively; empty when the
  // language has none. An expression is compiled again only when its text
  // has changed since the last request. Errors of the pattern conversion or
  // the compilation propagate.
  Regex get_abbreviations() const;
  Regex get_apostrophes() const;
  Regex get_measures() const;

  // A new tokenizer: ICU's word iterator of the locale that the
  // configuration's "tokenizer_locale" names, else an iterator over the
  // compiled rules. Null without data. Throws qor::Exception when ICU
  // refuses the locale ("ERROR: Could not load tokenizer for locale :" and
  // its name) or the rules ("ERROR: assigning tokenizer parser"), and the
  // JSON library's type error for a locale that is not a string.
  std::shared_ptr<TokenizerFacade> get_tokenizer() const;

  // The language as the request named it.
  std::string name;
  // The language configuration file, relative to the data paths.
  std::string config_file;
  std::shared_ptr<LanguageModuleData> data;
};

}  // namespace qor

#endif  // ZENTAK_LANGUAGE_LANGUAGE_MODULE_H_
