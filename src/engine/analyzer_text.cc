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
namespace {

// The document's option `key` (or the analyzer's), else the language
// configuration's, else `fallback`.
std::string splitter_option(Blackboard const& blackboard, LanguageModule const* module,
                            char const* key, char const* fallback) {
  if (blackboard.options_anywhere->has(key)) return blackboard.options_anywhere->get(key);
  if (module != nullptr && module->data != nullptr) return module->data->get_config_option(key);
  return fallback;
}

}  // namespace

std::string Analyzer::get_sentyziser_option(Blackboard const& blackboard) const {
  return splitter_option(blackboard, language_module_.get(), "sentyziser", "3");
}

std::string Analyzer::get_tokenizer_locale(Blackboard const& blackboard) const {
  return splitter_option(blackboard, language_module_.get(), "tokenizer_locale", "");
}

void Analyzer::text_to_annotations_v2(Blackboard& blackboard, char const* text,
                                      std::size_t length) {
  bool const resolve_hyphen = options_ == nullptr || options_->get_bool("resolve_hyphen", true);
  split_sentences(blackboard, text, length, get_sentyziser_option(blackboard), resolve_hyphen);
}

void Analyzer::text_to_annotations_icu(Blackboard& blackboard, char const* text,
                                       std::size_t length) {
  split_sentences_icu(blackboard, text, length, get_tokenizer_locale(blackboard),
                      option(analyzer_keys::kMultiline));
}

}  // namespace qor
