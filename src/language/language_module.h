// A loaded language: its configuration, compiled tokenizer rules, lookup
// descriptors, part-of-speech disambiguator and the expressions that find
// abbreviations, apostrophes and measures. The data is loaded once per
// engine and shared read-only by every analyzer and document of the
// language; each document makes its own tokenizer and expressions from it.

#ifndef ZENTAK_LANGUAGE_LANGUAGE_MODULE_H_
#define ZENTAK_LANGUAGE_LANGUAGE_MODULE_H_

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "foundation/regex.h"
#include "language/lookup_descriptor.h"

namespace qor {

namespace afst {
class AFst;
}  // namespace afst

struct TokenizerFacade;

struct LanguageModuleData {
  // The parsed language configuration.
  std::shared_ptr<nlohmann::json> config;
  // The compiled ICU break rules. The loader owns the bytes and keeps them
  // as long as this object: tokenizers read them in place.
  std::uint8_t const* tokenizer_rules = nullptr;
  std::uint32_t tokenizer_rules_size = 0;
  // The main lookup chain, the chain for unknown words, and the chains that
  // are looked up by name.
  std::vector<core::MorphDataDescriptor> morph_chain;
  std::vector<core::MorphDataDescriptor> not_found;
  std::map<std::string, std::vector<core::MorphDataDescriptor>> named_chains;
  // Patterns in the rule language's notation (see foundation/zek_range.h);
  // empty when the language has none.
  std::string abbreviation_expression;
  std::string apostrophe_expression;
  std::string measure_expression;
  // The part-of-speech disambiguator; empty when the language has none.
  std::shared_ptr<afst::AFst> postagger;
  // Configuration "detect_headers": whether sentence splitting looks for
  // headings.
  bool detect_headers = true;
};

// The handle an engine gives for one request of a language.
struct LanguageModule {
  // The expressions of the data, compiled case-sensitively; empty when the
  // language has none. Errors of the pattern conversion or the compilation
  // propagate.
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
