/*
 * Turns plain text, JSON or an already built document into annotations on a blackboard, then runs
 * disambiguation and tagging over them. The constructor reads plugin function names, the plugin
 * permission and the flags from the options once. generate opens the document through
 * OpenDocument, picks a path by the blackboard's input-type option, and closes the document only
 * when every step succeeds; afterwards it prints the annotations when the "print_annotations"
 * debug flag is set. SetAnalyzerGuard binds the analyzer to the blackboard for the length of a
 * call, and because it uses shared_from_this, the analyzer must be owned by a shared_ptr.
 */
#include "document/analyzer.h"

#include <iostream>
#include <utility>

#include <utf8cpp/utf8.h>

#include "document/blackboard.h"
#include "document/debug_printer.h"
#include "document/offset_table.h"
#include "engine/document_hooks.h"
#include "engine/json_document.h"
#include "entities/instances.h"
#include "foundation/exception.h"
#include "foundation/logging.h"
#include "foundation/options.h"
#include "language/dictionary_lookup.h"
#include "language/disambiguation.h"
#include "language/hmm_tagger.h"
#include "language/language_module.h"
#include "language/prebuilt_lookup.h"
#include "language/sentence_repair.h"

namespace qor {
namespace {

constexpr char kPluginFunctions[] = "::python::zentak.plugin::";

// Offsets into a document are 32-bit, and annotations compare them as signed
// values.
constexpr std::size_t kMaxTextLength = 0x7FFFFFFF;

// With null options the default is returned as given.
std::string option_or(IOptions const* options, char const* key, std::string default_value) {
  return options != nullptr ? options->get(key, std::move(default_value)) : default_value;
}

}  // namespace

// Each plugin function name defaults to an entry under "::python::zentak.plugin::". Plugins are
// allowed by default, also without options, while kUnknownThings is set only when options exist
// and turn it on. long_term_store_ is built from the members engine_ and options_, not from the
// moved-from parameters.
Analyzer::Analyzer(std::shared_ptr<EngineInterface> engine,
                   std::shared_ptr<LanguageModule> language_module,
                   std::shared_ptr<IOptions> options)
    : options_(std::move(options)),
      engine_(std::move(engine)),
      language_module_(std::move(language_module)),
      long_term_store_(instances::long_term::create_store(engine_, options_)),
      resolve_formated_attribute_function_(
          option_or(options_.get(), "resolve_formated_attribute_function",
                    std::string(kPluginFunctions) + "resolve_formated_attribute")),
      set_document_date_function_(option_or(options_.get(), "set_document_date_function",
                                            std::string(kPluginFunctions) + "set_document_date")),
      resolve_date_function_(option_or(options_.get(), "resolve_date_function",
                                       std::string(kPluginFunctions) + "resolve_date")),
      allow_plugins_(options_ == nullptr || options_->get_bool(analyzer_keys::kAllowPlugins, true)),
      flags_(options_ != nullptr && options_->get_bool(analyzer_keys::kUnknownThings, false)
                 ? kUnknownThings
                 : 0) {
  // The parsed debug flags are what print_annotations consults.
  args::parse_option_collection(debug_flags_, options_, analyzer_keys::kDbg, "");
  wlog::log(wlog::kRuntime, wlog::kDebug, [&](std::ostream& out) {
    out << "[Language] Options: [" << (options_ != nullptr ? options_->str() : std::string())
        << "]";
  });
}

Analyzer::~Analyzer() = default;

std::string Analyzer::option(char const* key) const { return option_or(options_.get(), key, ""); }

std::string Analyzer::option(std::string const& key) const { return option(key.c_str()); }

std::string Analyzer::option(char const* key, char const* default_value) const {
  return option_or(options_.get(), key, default_value);
}

std::string const& Analyzer::filename() const {
  static std::string const kNone;
  // Without a module or its data, a reference to a static empty string is returned, so callers can
  // always hold a reference.
  if (language_module_ == nullptr || language_module_->data == nullptr) return kNone;
  return language_module_->data->language_file;
}

bool Analyzer::generate(Blackboard& blackboard, char const* text, std::size_t length) {
  // A length of 0x80000000 throws before the blackboard is touched.
  if (length > kMaxTextLength) throw Exception("Texts of 2 GiB or more are not supported.");
  // The guard lives for the whole call, including when an exception leaves it.
  SetAnalyzerGuard const guard(shared_from_this(), &blackboard);
  try {
    OpenDocument document(blackboard);
    // A document that is not accepted gives false, and nothing is annotated or printed.
    if (!document.accepted()) return false;
    std::string const input_type =
        blackboard.options != nullptr ? blackboard.options->get(analyzer_keys::kInputType) : "";
    // An empty input type means plain text. Without a language module the document is closed with
    // no annotations and true is returned, before any printing.
    if (input_type.empty() || input_type == "text") {
      if (blackboard.language_module == nullptr) {
        document.close();
        return true;
      }
      blackboard.text = text;
      blackboard.text_length = length;
      // The offset table is built from the raw text before it is split into annotations.
      blackboard.offset_table = generate_offset_mappings(text, length);
      text_to_annotations(blackboard, text, length);
      disambiguate_and_tag(blackboard);
    } else if (input_type == analyzer_keys::kDocument) {
      add_dictionary_lookup_information(blackboard);
    } else if (input_type == "json") {
      json_to_annotations_v2(blackboard, text, length);
      // After the JSON becomes annotations, the blackboard-only overload runs lookup,
      // disambiguation and tagging. It sets up its own guard and document on the same blackboard,
      // and its result is not used here.
      generate(blackboard);
    } else {
      // An exception leaves the block before document.close() is reached.
      throw Exception("Input type not supported: [text,json]");
    }
    document.close();
  } catch (utf8::exception const&) {
    throw Exception("Invalid utf8 character.");
  }
  print_annotations(blackboard);
  return true;
}

bool Analyzer::generate(Blackboard& blackboard) {
  SetAnalyzerGuard const guard(shared_from_this(), &blackboard);
  try {
    OpenDocument document(blackboard);
    if (!document.accepted()) return false;
    wlog::log_runtime(wlog::kTrace, [](std::ostream& out) { out << "BEGIN process document"; });
    additional_dictionary_lookup_information(blackboard);
    disambiguate_and_tag(blackboard);
    document.close();
  } catch (utf8::exception const&) {
    throw Exception("Invalid utf8 character.");
  }
  print_annotations(blackboard);
  return true;
}

void Analyzer::disambiguate_and_tag(Blackboard& blackboard) const {
  // options_anywhere is dereferenced, so it must be set before this runs.
  IOptions const& options = *blackboard.options_anywhere;
  // Both disambiguation steps need a POS tagger and are on by default; auto_disambiguate runs
  // before disambiguate.
  if (blackboard.morph_data != nullptr && blackboard.morph_data->postagger != nullptr &&
      options.get_bool(analyzer_keys::kDisambiguate, true)) {
    auto_disambiguate(blackboard);
    disambiguate(blackboard);
  }
  // HMM tagging is on by default and runs whenever can_execute allows, whether or not
  // disambiguation ran.
  if (options.get_bool(analyzer_keys::kHmm, true) && core::hmm::can_execute(blackboard)) {
    core::hmm::execute(blackboard);
  }
}

void Analyzer::print_annotations(Blackboard& blackboard) const {
  if (debug_flags_.count("print_annotations") == 0) return;
  RawAnnotationPrinter printer(std::cout);
  printer.visit(*blackboard.annotations);
}

void Analyzer::text_to_annotations(Blackboard& blackboard, char const* text, std::size_t length) {
  // The "icu" sentencizer option selects the ICU splitter; any other value uses the v2 splitter.
  if (get_sentyziser_option(blackboard) == "icu") {
    text_to_annotations_icu(blackboard, text, length);
  } else {
    text_to_annotations_v2(blackboard, text, length);
  }
  // Dictionary lookup comes after tokenizing and before sentence repair, which works on the
  // looked-up annotations.
  add_dictionary_lookup_information(blackboard);
  fix_sentences(&blackboard);
}

SetAnalyzerGuard::SetAnalyzerGuard(std::shared_ptr<Analyzer> analyzer, Blackboard* blackboard)
    : analyzer(std::move(analyzer)), blackboard(blackboard) {
  // Uses the member, since the parameter was moved from; the guard's copy keeps the analyzer alive
  // while the guard exists.
  blackboard->set_analyzer(this->analyzer);
}

}  // namespace qor
