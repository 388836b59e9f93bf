// How the engine wires a document to its analyzer and language module (its
// lookups, tokenizer and expressions), and the plugins' last word when the
// document ends.

#include "document/blackboard.h"

#include <exception>
#include <memory>
#include <string>
#include <utility>

#include "document/analyzer.h"
#include "document/engine_interface.h"
#include "document/plugins.h"
#include "foundation/exception.h"
#include "foundation/language_table.h"
#include "foundation/logging.h"
#include "foundation/options.h"
#include "language/language_module.h"
#include "language/lookup_chain.h"
#include "language/tokenizer_facade.h"

namespace qor {

// A plugin's std::exception from release_document is logged here rather than leaving the
// destructor, so the document's members are still destroyed.
Blackboard::~Blackboard() {
  try {
    qor::plugins::release_document(*this);
  } catch (std::exception const& error) {
    wlog::log(wlog::kRuntime, wlog::kError, [&](std::ostream& out) {
      out << "[PLUGIN]:release_document failed: " << error.what();
    });
  }
}

// Requires analyzer_guard and its analyzer to be non-null; the flag is read from the guarded
// analyzer, not from the member set by set_analyzer.
bool Blackboard::allow_plugins() const { return analyzer_guard->analyzer->allow_plugins(); }

// The analyzer is stored before set_languge_module runs, because that reads the analyzer's
// "guesser" option; `a` must be non-null.
void Blackboard::set_analyzer(std::shared_ptr<Analyzer> a) {
  analyzer = std::move(a);
  engine_ptr = analyzer->engine();
  set_languge_module(analyzer->language_module());
}

// Only the analyzer is dropped; engine_ptr, the language module and everything built from it stay.
void Blackboard::release_analyzer() { analyzer.reset(); }

// With a null module the tokenizer and regexes are cleared but morph_data and named_lookups keep
// their last values; a non-null module replaces both.
void Blackboard::set_languge_module(std::shared_ptr<LanguageModule> const& module) {
  language_module = module;
  if (module == nullptr) {
    tokenizer.reset();
    abbreviations = apostrophes = measures = Regex();
    return;
  }
  // A language already set, as set_language does first, is kept over the module's name.
  if (language.empty()) language = module->name;
  // A module without data builds its lookup chains from empty descriptors.
  static LanguageModuleData const kNoData;
  LanguageModuleData const& data = module->data != nullptr ? *module->data : kNoData;
  morph_data = std::make_shared<core::MorphData>();
  morph_data->lookups = create_lookup_chain_from_descriptors(data.morph_chain, this);
  named_lookups = create_named_lookup_from_descriptors(data.named_chains, this);
  IOptions const* analyzer_options = analyzer != nullptr ? analyzer->options().get() : nullptr;
  // Guessers are built when there is no analyzer, no options, or "guesser" is unset or true.
  if (analyzer_options == nullptr || analyzer_options->get_bool("guesser", true)) {
    morph_data->guessers = create_lookup_chain_from_descriptors(data.not_found, this);
  }
  morph_data->postagger = data.postagger;
  tokenizer = module->get_tokenizer();
  abbreviations = module->get_abbreviations();
  apostrophes = module->get_apostrophes();
  measures = module->get_measures();
}

void Blackboard::set_language(std::string const& new_language) {
  // Asking for the current language loads nothing; a missing engine throws before any state
  // changes.
  if (new_language == language) return;
  if (engine_ptr == nullptr) {
    throw Exception("[Blackboard] cannot load the language " + new_language +
                    ": the document has no engine");
  }
  // The engine finds the module through the document options, so a
  // document given none gets some.
  if (options == nullptr) options = std::make_shared<Options>();
  // The language and genitive are updated before the module is loaded, so they stay changed if the
  // engine throws.
  options->add("language", new_language);
  language = new_language;
  genitive = qor::language::get_genitive_form(new_language);
  set_languge_module(engine_ptr->get_language_module(options));
}

}  // namespace qor
