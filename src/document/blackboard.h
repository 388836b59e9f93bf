// The working state of one document: its text, options, annotations and
// every per-document store that analysis, domains, rule matching and entity
// resolution keep. Every processing step receives the blackboard; its
// fields are public and those steps read and write them directly.
//
// A blackboard is made for one document and one analyzer handle, and is
// used by one thread at a time. It does not copy the document text: the
// text must stay valid and unchanged as long as the blackboard is used.

#ifndef ZENTAK_DOCUMENT_BLACKBOARD_H_
#define ZENTAK_DOCUMENT_BLACKBOARD_H_

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "document/analyzer.h"
#include "document/annotation.h"
#include "document/lookup_chain_type.h"
#include "document/named_objects.h"
#include "document/option_views.h"
#include "document/rule_function.h"
#include "foundation/handle_bases.h"
#include "foundation/regex.h"

namespace qor {

class DomainFacade;
class IAddConcept;
class LookupCache;
class MementoStore;
struct OffsetTable;
struct TokenizerFacade;

namespace anaphora {
struct Store;  // entities/anaphora.h
}  // namespace anaphora

namespace api {
class Analyzer;  // api/handles.h
}  // namespace api

namespace core {
struct MorphData;  // language/lookup_chain.h
namespace hmm {
class EngineInterface;
}  // namespace hmm
}  // namespace core

namespace instances {
class IStore;
class Instance;
}  // namespace instances

namespace plugins {
struct PluginCollection;
}  // namespace plugins

namespace profiler {
class ProfilerInterface;
}  // namespace profiler

// A stretch of text that the sentence splitter marks for the tokenizer to
// keep as one token, whatever the word-break rules say.
struct ProtectedSpan {
  // Bits of `flags`.
  static constexpr std::uint64_t kAbbreviation = 0x1;
  static constexpr std::uint64_t kHeaderPrefix = 0x2;

  std::uint32_t begin;
  std::uint32_t end;  // exclusive
  std::uint64_t flags;
};

// The bytes of the text that joining a word hyphenated across a line break
// took out of it: the hyphen, the blanks after it and the line break.
struct JoinedStretch {
  std::uint32_t begin;
  std::uint32_t end;  // exclusive: the first byte of the word's continuation
};

// The analyzer behind a public analyzer handle. Throws std::bad_weak_ptr
// when there is none (a null handle included).
std::shared_ptr<Analyzer> get_analyzer(api::Analyzer* handle);

class Blackboard : public api::BlackboardInterface {
 public:
  // Made for the analyzer of `handle` with the document's own `options`
  // (may be null). The text is set by the analyzer when it processes the
  // document. Throws std::bad_weak_ptr when the handle has no analyzer.
  //
  // With the option "profiler" on (document or analyzer) the document gets
  // a profiler and a profiling collector. Without an option
  // "detect_headers" anywhere, header detection follows the analyzer's
  // language.
  Blackboard(api::Analyzer* handle, std::shared_ptr<IOptions> const& options, char const* text,
             unsigned long length);
  // Tells the plugins that the document is released; a plugin's error is
  // logged, never thrown.
  ~Blackboard() override;

  Blackboard(Blackboard const&) = delete;
  Blackboard& operator=(Blackboard const&) = delete;

  // The engine of the analyzer set last; null before set_analyzer.
  EngineInterface* engine() const { return engine_ptr.get(); }
  // Whether the analyzer the document was made for allows plugin calls.
  bool allow_plugins() const;

  // Makes `analyzer` the one processing the document, with its engine and
  // language module. Errors of building the lookups propagate.
  void set_analyzer(std::shared_ptr<Analyzer> analyzer);
  // Forgets the analyzer set last; the one the document was made for stays
  // alive.
  void release_analyzer();
  // Installs `module` (null clears the tokenizer and the expressions): the
  // document's language when it has none yet, new lookup chains (the
  // guesser chain only when the analyzer's option "guesser" is on, default
  // true), the tokenizer and the expressions. Errors propagate.
  void set_languge_module(std::shared_ptr<LanguageModule> const& module);
  // Switches the document to `language`, recording it in the document
  // options (made empty first when the document has none), and installs
  // the engine's module for them. Throws qor::Exception before an analyzer
  // has given the document an engine; errors of the engine propagate.
  void set_language(std::string const& language);

  // Option "id" (document first, then analyzer) when set; otherwise a hash
  // of the text in decimal ("abc" -> "193485963").
  std::string id() const;
  // The byte offset of a UTF-16 offset of the text. Throws qor::Exception
  // "unkown unicode offset mapping" without an offset table.
  unsigned get_byte_offset(unsigned offset) const;
  // The stretch of hyphen_joins that holds byte `offset`; null when none.
  JoinedStretch const* joined_stretch_at(std::uint32_t offset) const;
  // Appends `value` to the array of `key` in the metadata object.
  void set_metadata(std::string const& key, nlohmann::json const& value);
  // True the first time it is asked for `name`, false after: a lexicon is
  // looked up at most once per document.
  bool can_run_lexicon(std::string const& name);

  // Makes `domain` the domain file being applied. With the debug flag
  // "rule_info" on, also learns the source files of its rules as the
  // domain's side file names them (DomainFacade::rule_source_files): source
  // ids not known yet are added to rule_files. A side file that is missing,
  // cannot be read or may be another build's adds nothing.
  void set_current_domain(std::shared_ptr<DomainFacade> const& domain);
  // "file:/<source file>:<rest>" for a rule name "<id>:<rest>" whose source
  // id is known; the name unchanged otherwise and with the debug flag
  // rule_info_short on.
  std::string full_rule_name(std::string const& name) const;

  // The engine of the analyzer set last (engine() is its raw pointer).
  std::shared_ptr<EngineInterface> engine_ptr;
  // The analyzer processing the document.
  std::shared_ptr<Analyzer> analyzer;
  // The analyzer the document was made for, kept alive to the end.
  std::shared_ptr<AnalyzerGuard> analyzer_guard;
  // The document's own options, as the client gave them.
  std::shared_ptr<IOptions> options;
  // An OptionAnywhere of this document.
  std::shared_ptr<IOptions> options_anywhere;
  dbg_options_wrapper dbg;
  BlackboardOptions blackboard_options;
  std::shared_ptr<AnnotationCollection> annotations;
  std::string language;
  std::shared_ptr<LanguageModule> language_module;
  // The domain files of the domain being applied, with their names.
  std::vector<std::pair<std::string, std::shared_ptr<DomainFacade>>> domain_files;
  std::shared_ptr<DomainFacade> current_domain;
  std::shared_ptr<TokenizerFacade> tokenizer;
  // Turns rule matches into concepts (document/concept_collector.h).
  std::shared_ptr<IAddConcept> collector;
  // Learns lexicon entries from rule results; made by domain matching on
  // first use.
  std::shared_ptr<IAddConcept> conjecture_collector;
  // One entry per sentence in document order, keyed by its begin offset.
  std::vector<std::pair<std::uint32_t, SentenceInfo>> sentences;
  // Queued by the sentence splitter in text order, taken from the front by
  // the tokenizer.
  std::deque<ProtectedSpan> protected_spans;
  // The stretches of the words the sentence splitter joined, in text order:
  // a token over such a word spans its stretch, its literal leaves it out.
  std::vector<JoinedStretch> hyphen_joins;
  // Byte offsets just after punctuation known to end something; a token of
  // rule status 501 ending at one of them becomes plain "Punct".
  std::set<std::uint32_t> punctuation_ends;
  // The JSON texts last handed to a client.
  std::string json_buffer;
  std::string json_metadata_buffer;
  // Rule functions queued with their call context, to run in concept order.
  std::vector<std::pair<RuleFunction, runtime::Context>> delayed_functions;
  // The language's expressions; empty when it has none.
  Regex abbreviations;
  Regex apostrophes;
  Regex measures;
  std::shared_ptr<qor::profiler::ProfilerInterface> profiler;
  // The entity instances within the document.
  // Null when the document's option "instances" names no concept.
  std::shared_ptr<instances::IStore> short_term_store;
  // The instances fetched from the analyzer's long-term store, by key, so
  // that each key is fetched once per document.
  std::map<std::string, std::shared_ptr<instances::Instance>> long_term_instances;
  // The recorded anaphora calls; made on first use (anaphora::get_store).
  std::shared_ptr<anaphora::Store> anaphora_store;
  std::shared_ptr<core::hmm::EngineInterface> hmm_store;
  std::shared_ptr<LookupCache> lookup_cache;
  // The genitive suffix of the language's name.
  std::string genitive;
  std::shared_ptr<OffsetTable> offset_table;
  std::map<std::string, std::string> document_properties;
  std::set<std::string> domains_done;
  std::set<std::string> lexicons_run;
  // Not owned; null for a document read from JSON.
  char const* text = nullptr;
  bool plugin_document_open = false;
  std::set<std::string> document_properties_sent;
  std::size_t text_length = 0;
  // Mementos recorded by rules; null until the first is recorded.
  std::shared_ptr<MementoStore> memento_store;
  // Source id -> source file name of the rules of the domains applied.
  std::map<std::string, std::string> rule_files;
  // Null until the first set_metadata.
  std::shared_ptr<nlohmann::json> metadata;
  std::shared_ptr<qor::plugins::PluginCollection> plugins;
  std::shared_ptr<core::MorphData> morph_data;
  std::map<std::string, core::LookupChain> named_lookups;
  // Per-document objects of the processing steps, by name.
  NamedObjects named_objects;
};

}  // namespace qor

#endif  // ZENTAK_DOCUMENT_BLACKBOARD_H_
