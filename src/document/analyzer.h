// The analyzer: one engine, one language module and one set of analyzer
// options, behind an analyzer handle of the public interfaces. It drives the
// analysis of a document; documents keep their analyzer alive and read its
// settings. The class is defined here, in the document floor that reads it;
// the members that analyse are defined in the engine (engine/analyzer.cc,
// engine/analyzer_text.cc).

#ifndef ZENTAK_DOCUMENT_ANALYZER_H_
#define ZENTAK_DOCUMENT_ANALYZER_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "foundation/handle_bases.h"

namespace qor {

class Blackboard;
class EngineInterface;
class IOptions;
struct LanguageModule;

namespace instances {
class IStore;
}  // namespace instances

// Option keys of analyzers and documents, and the member names of the JSON
// document format.
namespace analyzer_keys {
constexpr char kDbg[] = "dbg";
constexpr char kAllowPlugins[] = "allow_plugins";
constexpr char kUnknownThings[] = "unknown_things";
constexpr char kDisambiguate[] = "disambiguate";
constexpr char kHmm[] = "hmm";
constexpr char kInputType[] = "input_type";
constexpr char kId[] = "id";
constexpr char kMultiline[] = "multiline";
constexpr char kDocument[] = "document";
constexpr char kSentences[] = "sentences";
}  // namespace analyzer_keys

// Always owned by a std::shared_ptr. Immutable after construction: several
// threads may analyse documents with one analyzer at once, one blackboard
// per thread.
class Analyzer : public api::AnalyzerInterface, public std::enable_shared_from_this<Analyzer> {
 public:
  // Bits of flags().
  static constexpr std::uint64_t kUnknownThings = 0x1;

  // Shares (does not copy) the three objects; any of them may be null. The
  // options are read once, here:
  //   "dbg"            comma-separated debug flag names
  //   "allow_plugins"  whether documents may call plugins (default true)
  //   "unknown_things" flag bit kUnknownThings (default false)
  //   "resolve_formated_attribute_function", "set_document_date_function",
  //   "resolve_date_function"
  //                    the plugin functions that compute formatted
  //                    attribute values, the document date and dates
  //                    (defaults "::python::zentak.plugin::" followed by
  //                    "resolve_formated_attribute", "set_document_date",
  //                    "resolve_date")
  Analyzer(std::shared_ptr<EngineInterface> engine,
           std::shared_ptr<LanguageModule> language_module,
           std::shared_ptr<IOptions> options);
  ~Analyzer() override;

  Analyzer(Analyzer const&) = delete;
  Analyzer& operator=(Analyzer const&) = delete;

  // The analyzer option `key` ("" when missing, or `default_value`).
  std::string option(char const* key) const;
  std::string option(std::string const& key) const;
  std::string option(char const* key, char const* default_value) const;

  // The resolved path of the language's configuration file; "" without a
  // language.
  std::string const& filename() const;

  // Analyses `length` bytes of UTF-8 `text` (which must stay valid while
  // the blackboard is used) into `blackboard`: the document's open hook;
  // then, by the document option "input_type":
  //   "" or "text"  offsets, sentences and tokens, lookups, sentence repair,
  //                 disambiguation and tagging (nothing but the close hook
  //                 without a language);
  //   "document"    the lookups of the annotations the blackboard holds
  //                 (the text is not read);
  //   "json"        the text read as a results document
  //                 (engine/json_document.h), then generate(blackboard);
  // the close hook; and the annotation dump of the debug flag
  // "print_annotations". Returns false when the open hook declines the
  // document, which is then not closed; a document that was opened is
  // closed whatever error ends its analysis (engine/document_hooks.h).
  // Throws qor::Exception "Texts of 2 GiB or more are not supported." for
  // a `length` of 2^31 or more before anything else runs,
  // std::bad_weak_ptr when no shared pointer owns the analyzer,
  // qor::Exception "Input type not supported: [text,json]" for another
  // input type and "Invalid utf8 character." for malformed text; the errors
  // of the stages propagate ("Invalid zek/json format,..." of the JSON
  // reader among them).
  bool generate(Blackboard& blackboard, char const* text, std::size_t length);

  // Runs the stages of a document already in the blackboard: the open
  // hook, the re-lookup of the tokens the language's conditions select
  // (language/prebuilt_lookup.h), disambiguation and tagging, the close
  // hook and the "print_annotations" dump. Returns false when the open hook
  // declines the document.
  //
  // Disambiguation runs when the document has a postagger and the option
  // "disambiguate" (document first, then analyzer; default true) is on;
  // tagging when "hmm" (likewise) is on and the language has a model.
  bool generate(Blackboard& blackboard);

  // Sentences and tokens of `text`, their lookups and the sentence repair.
  void text_to_annotations(Blackboard& blackboard, char const* text, std::size_t length);

  // The sentence splitter setting: option "sentyziser" (document first,
  // then analyzer), else the language configuration's "sentyziser", else
  // "3". "icu" selects the ICU splitter, anything else the character-level
  // one.
  std::string get_sentyziser_option(Blackboard const& blackboard) const;
  // The locale of the ICU sentence splitter, by the same three steps from
  // "tokenizer_locale"; "" (ICU's default locale) at the end.
  std::string get_tokenizer_locale(Blackboard const& blackboard) const;
  // The two sentence splitters, which tokenize every sentence they make;
  // both only read `text`. The character-level one joins words hyphenated
  // across a line end into one token (unless the analyzer's option
  // "resolve_hyphen" is false) and throws qor::Exception "Could not process
  // document: " with the cause, keeping the sentences made so far. The ICU
  // one reads up to the first NUL within `length` bytes and throws
  // qor::Exception when ICU cannot split for the locale.
  void text_to_annotations_v2(Blackboard& blackboard, char const* text, std::size_t length);
  void text_to_annotations_icu(Blackboard& blackboard, char const* text, std::size_t length);

  std::shared_ptr<IOptions> const& options() const { return options_; }
  std::shared_ptr<EngineInterface> const& engine() const { return engine_; }
  std::shared_ptr<LanguageModule> const& language_module() const { return language_module_; }
  std::shared_ptr<instances::IStore> const& long_term_store() const {
    return long_term_store_;
  }
  std::set<std::string> const& debug_flags() const { return debug_flags_; }
  std::string const& resolve_formated_attribute_function() const {
    return resolve_formated_attribute_function_;
  }
  std::string const& set_document_date_function() const { return set_document_date_function_; }
  std::string const& resolve_date_function() const { return resolve_date_function_; }
  bool allow_plugins() const { return allow_plugins_; }
  std::uint64_t flags() const { return flags_; }

 private:
  void disambiguate_and_tag(Blackboard& blackboard) const;
  void print_annotations(Blackboard& blackboard) const;

  std::shared_ptr<IOptions> options_;
  std::shared_ptr<EngineInterface> engine_;
  std::shared_ptr<LanguageModule> language_module_;
  std::shared_ptr<instances::IStore> long_term_store_;
  std::set<std::string> debug_flags_;
  std::string resolve_formated_attribute_function_;
  std::string set_document_date_function_;
  std::string resolve_date_function_;
  bool allow_plugins_;
  std::uint64_t flags_;
};

// Keeps an analyzer, and with it its engine and language module, alive for
// as long as a document needs them.
struct AnalyzerGuard {
  explicit AnalyzerGuard(std::shared_ptr<Analyzer> analyzer) : analyzer(std::move(analyzer)) {}

  std::shared_ptr<Analyzer> analyzer;
};

// Makes `analyzer` the one processing `blackboard` (Blackboard::set_analyzer)
// and keeps both.
struct SetAnalyzerGuard {
  SetAnalyzerGuard(std::shared_ptr<Analyzer> analyzer, Blackboard* blackboard);

  std::shared_ptr<Analyzer> analyzer;
  Blackboard* blackboard;
};

// The debug flags of one analyzer, as a document sees them. The analyzer
// must outlive the wrapper.
class dbg_options_wrapper {
 public:
  explicit dbg_options_wrapper(Analyzer const* analyzer) : analyzer_(analyzer) {}

  // True when the analyzer's option "dbg" names `flag` (exact,
  // case-sensitive); false without an analyzer.
  bool operator[](std::string const& flag) const;

 private:
  Analyzer const* analyzer_;
};

}  // namespace qor

#endif  // ZENTAK_DOCUMENT_ANALYZER_H_
