// The analyzer's sentence splitting: which splitter runs and with which
// settings, from the document's options, the analyzer's and the language's
// configuration.

#include <cstddef>
#include <string>

#include "document/analyzer.h"
#include "document/blackboard.h"
#include "foundation/options.h"
#include "language/language_module.h"
#include "language/sentence_splitter.h"

namespace qor {

std::string Analyzer::get_sentyziser_option(Blackboard const& blackboard) const {
  static constexpr char kKey[] = "sentyziser";
  if (blackboard.options_anywhere->has(kKey)) return blackboard.options_anywhere->get(kKey);
  if (language_module_ != nullptr && language_module_->data != nullptr) {
    return language_module_->data->get_config_option(kKey);
  }
  return "3";
}

std::string Analyzer::get_tokenizer_locale(Blackboard const& blackboard) const {
  static constexpr char kKey[] = "tokenizer_locale";
  if (blackboard.options_anywhere->has(kKey)) return blackboard.options_anywhere->get(kKey);
  if (language_module_ != nullptr && language_module_->data != nullptr) {
    return language_module_->data->get_config_option(kKey);
  }
  return "";
}

void Analyzer::text_to_annotations_v2(Blackboard& blackboard, char const* text,
                                      std::size_t length) {
  bool const resolve_hyphen = options_ == nullptr || options_->get_bool("resolve_hyphen", true);
  // The document text is the caller's buffer, which the splitter is
  // documented to rewrite (same length) when it joins hyphenated words.
  split_sentences(blackboard, const_cast<char*>(text), length, get_sentyziser_option(blackboard),
                  resolve_hyphen);
}

void Analyzer::text_to_annotations_icu(Blackboard& blackboard, char const* text,
                                       std::size_t length) {
  split_sentences_icu(blackboard, text, length, get_tokenizer_locale(blackboard),
                      option(analyzer_keys::kMultiline));
}

}  // namespace qor
