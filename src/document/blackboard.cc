#include "document/blackboard.h"

#include <exception>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "afst/store.h"
#include "api/profiler.h"
#include "document/concept_collector.h"
#include "document/engine_interface.h"
#include "document/lookup_cache.h"
#include "domain/domain_facade.h"
#include "engine/plugins.h"
#include "entities/instances.h"
#include "format/domain_file_keys.h"
#include "format/id_tables.h"
#include "format/table_rows.h"
#include "foundation/exception.h"
#include "foundation/language_table.h"
#include "foundation/logging.h"
#include "foundation/options.h"
#include "language/language_module.h"
#include "language/offset_table.h"
#include "language/tokenizer_facade.h"

namespace qor {

std::shared_ptr<Analyzer> get_analyzer(api::Analyzer* handle) {
  if (handle == nullptr || handle->get() == nullptr) throw std::bad_weak_ptr();
  return handle->get()->shared_from_this();
}

Blackboard::Blackboard(api::Analyzer* handle, std::shared_ptr<IOptions> const& options, char const*,
                       unsigned long)
    : analyzer(get_analyzer(handle)),
      analyzer_guard(std::make_shared<AnalyzerGuard>(analyzer)),
      options(options),
      options_anywhere(std::make_shared<OptionAnywhere>(*this)),
      dbg(analyzer.get()),
      blackboard_options(*this),
      annotations(std::make_shared<AnnotationCollection>()),
      lookup_cache(std::make_shared<LookupCache>()) {
  short_term_store = instances::short_term::create_store(*this);
  if (analyzer->engine() != nullptr) plugins = analyzer->engine()->get_plugins_ptr();
  wlog::log(wlog::kRuntime, wlog::kTrace, [&](std::ostream& out) {
    out << "[Blackboard] Options" << (options != nullptr ? options->str() : std::string());
  });
  if (options_anywhere->get_bool("profiler", false)) {
    profiler = std::make_shared<qor::profiler::Profiler>();
  }
  LanguageModule const* module = analyzer->language_module().get();
  if (!options_anywhere->has("detect_headers") && module != nullptr && module->data != nullptr) {
    blackboard_options.detect_headers = module->data->detect_headers;
  }
  collector = create_collector(*this);
}

Blackboard::~Blackboard() {
  try {
    qor::plugins::release_document(*this);
  } catch (std::exception const& error) {
    wlog::log(wlog::kRuntime, wlog::kError, [&](std::ostream& out) {
      out << "[PLUGIN]:release_document failed: " << error.what();
    });
  }
}

bool Blackboard::allow_plugins() const { return analyzer_guard->analyzer->allow_plugins(); }

void Blackboard::set_analyzer(std::shared_ptr<Analyzer> a) {
  analyzer = std::move(a);
  engine_ptr = analyzer->engine();
  set_languge_module(analyzer->language_module());
}

void Blackboard::release_analyzer() { analyzer.reset(); }

void Blackboard::set_languge_module(std::shared_ptr<LanguageModule> const& module) {
  language_module = module;
  if (module == nullptr) {
    tokenizer.reset();
    abbreviations = apostrophes = measures = Regex();
    return;
  }
  if (language.empty()) language = module->name;
  static LanguageModuleData const kNoData;
  LanguageModuleData const& data = module->data != nullptr ? *module->data : kNoData;
  morph_data = std::make_shared<core::MorphData>();
  morph_data->lookups = create_lookup_chain_from_descriptors(data.morph_chain, this);
  named_lookups = create_named_lookup_from_descriptors(data.named_chains, this);
  IOptions const* analyzer_options = analyzer != nullptr ? analyzer->options().get() : nullptr;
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
  if (new_language == language) return;
  if (engine_ptr == nullptr) {
    throw Exception("[Blackboard] cannot load the language " + new_language +
                    ": the document has no engine");
  }
  // The engine finds the module through the document options, so a
  // document given none gets some.
  if (options == nullptr) options = std::make_shared<Options>();
  options->add("language", new_language);
  language = new_language;
  genitive = qor::language::get_genitive_form(new_language);
  set_languge_module(engine_ptr->get_language_module(options));
}

std::string Blackboard::id() const {
  std::string const id_option = options_anywhere->get("id");
  if (!id_option.empty()) return id_option;
  // djb2 over the text, which need not carry a terminating zero.
  std::uint64_t hash = 5381;
  for (std::size_t i = 0; text != nullptr && i < text_length && text[i] != '\0'; ++i) {
    hash = hash * 33 + static_cast<unsigned char>(text[i]);
  }
  return std::to_string(hash);
}

unsigned Blackboard::get_byte_offset(unsigned offset) const {
  if (offset_table == nullptr) throw Exception("unkown unicode offset mapping");
  return from_unicode_2_utf8_offset(offset_table.get(), offset);
}

void Blackboard::set_metadata(std::string const& key, nlohmann::json const& value) {
  if (metadata == nullptr) metadata = std::make_shared<nlohmann::json>();
  if (metadata->is_object()) {
    auto const found = metadata->find(key);
    if (found != metadata->end()) {
      found->push_back(value);
      return;
    }
  }
  (*metadata)[key] = nlohmann::json::array({value});
}

bool Blackboard::can_run_lexicon(std::string const& name) {
  return lexicons_run.insert(name).second;
}

void Blackboard::set_current_domain(std::shared_ptr<DomainFacade> const& domain) {
  current_domain = domain;
  // A facade that names no file yet has no side file; without this check
  // ".dom_inc" in the working folder would be read.
  if (!blackboard_options.rule_info || domain == nullptr || domain->get_sqlite_filename().empty()) {
    return;
  }
  std::filesystem::path side_file(domain->get_sqlite_filename());
  side_file.replace_extension(".dom_inc");
  // Without a side file the rules simply keep their short names.
  if (!std::filesystem::exists(side_file)) return;
  auto const db = afst::serialization::open_file(side_file);
  compiler::StringStringMap files;
  try {
    files = afst::serialization::get_object<compiler::StringStringMap>(
        db.get(), compiler::domain_file::kUniqId2FilenameMap);
  } catch (nlohmann::json::parse_error const& error) {
    throw afst::serialization::FileFormatException(
        "Damaged database " + side_file.string() + ": " +
        compiler::domain_file::kUniqId2FilenameMap + ": " + error.what());
  }
  rule_files.merge(files);  // ids known from an earlier domain keep their files
}

std::string Blackboard::full_rule_name(std::string const& name) const {
  if (blackboard_options.rule_info_short) return name;
  std::size_t const colon = name.find(':');
  auto const file = rule_files.find(name.substr(0, colon));
  if (file == rule_files.end()) return name;
  return "file:/" + file->second +
         (colon == std::string::npos ? std::string() : name.substr(colon));
}

}  // namespace qor
