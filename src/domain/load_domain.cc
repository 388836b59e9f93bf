/*
 * Loads a domain file into a DomainFacade. It resolves the name to a file through the domain info
 * document and may build a source folder first. It then reads the lexicons, encoder, rules and
 * concept tables through one sqlite connection. load_domain_with_paths drives this sequence, and
 * load_rules makes one pass per namespace and a final pass over the rows no namespace took, with
 * all passes sharing one loaded set. get_domain_filename and check_domain_file are standalone
 * helpers for finding and building files.
 */
#include "domain/load_domain.h"

#include <optional>
#include <set>
#include <system_error>
#include <utility>

#include <nlohmann/json.hpp>

#include "afst/store.h"
#include "domain/component_splitter.h"
#include "domain/domain_compiler.h"
#include "domain/domain_facade.h"
#include "domain/domain_info.h"
#include "domain/domain_info_keys.h"
#include "domain/domain_parts.h"
#include "domain/domain_tables.h"
#include "domain/output_filter.h"
#include "domain/rule_dispatch.h"
#include "domain/sdk_paths.h"
#include "format/domain_file_keys.h"
#include "foundation/exception.h"
#include "foundation/file_version.h"
#include "foundation/logging.h"
#include "foundation/options.h"
#include "foundation/split_join.h"
#include "foundation/string_utils.h"
#include "language/lexicon_facade.h"
#include "matching/rule_cluster.h"

namespace qor {
namespace {

namespace fs = std::filesystem;
namespace keys = compiler::domain_file;
namespace store = afst::serialization;
using nlohmann::json;

// Errors from status count as no entry rather than throwing.
bool entry_exists(fs::path const& path) {
  std::error_code ignored;
  return fs::exists(fs::status(path, ignored));
}

// The bit is set when on is true and cleared otherwise; other bits are untouched.
void set_flag(std::uint64_t& flags, std::uint64_t bit, bool on) {
  flags = on ? flags | bit : flags & ~bit;
}

// Builds the source folder `name` into its domain file.
void build_in_place(DomainFacade& facade, std::vector<fs::path> const& paths,
                    std::string const& name) {
  if (paths.empty()) throw Exception("Cannot build domain:" + name + ":\nno resource folder");
  // The compiler gets only the first resource folder as "dapset", plus the name as the domain to
  // build.
  Options options;
  options.add("dapset", paths.front().string());
  options.add("domains", name);
  // Taken before the build reads the sources, so that a source edited
  // while it runs is seen as edited afterwards.
  facade.update_source_versions(name);
  std::string message;
  if (check_domain_file(options.str(), message) != 0) {
    throw Exception("Cannot build domain:" + name + ":\n" + message);
  }
}

// One pass over the rule rows: those of namespace `name_space` (every row
// not loaded yet when it is empty), placed under `cluster`.
void load_rules(DomainFacade& facade, std::shared_ptr<sqlite3> const& db,
                std::set<std::string>& loaded, std::string const& name_space,
                std::string const& cluster) {
  RuleCollectionBase rules(cluster, cluster, kPlainCollection);
  // For namespace "x" the LIKE pattern is kRulePrefix + "x_%rule:%"; the empty namespace drops
  // "x_", so it matches every rule row and relies on loaded to skip the rows already taken.
  std::string const pattern = keys::kRulePrefix + (name_space.empty() ? "" : name_space + "_") +
                              "%rule:%";
  store::foreach_rule(db, push_rule_fst{db, rules, loaded, name_space}, pattern);
  // Each rule goes through the dispatcher, which places it into facade.clusters under this
  // namespace.
  if (!rules.rules.empty()) {
    RuleDispatcher dispatch(cluster, facade.clusters);
    for (auto const& rule : rules.rules) dispatch(rule);
  } else if (cluster == domain_info::kInstances || cluster == domain_info::kUnknownThings) {
    // Their post steps run after their cluster, rules or none.
    facade.clusters.emplace_back(cluster, RuleCollectionBase(cluster, cluster, kPlainCollection));
  }
  // There is nothing to mark before the first cluster exists.
  if (facade.clusters.empty()) return;
  // When this pass added nothing, back() is an earlier pass's last cluster, which that pass
  // already marked active.
  facade.clusters.back().second.active = true;
  // Only the anaphora pass's own rules: the last cluster may be another
  // namespace's when this pass found none.
  if (cluster == domain_info::kAnaphora && !rules.rules.empty()) {
    facade.flags |= DomainFacade::kAnaphora;
  }
}

// load_lexicons() over the rows of `db` as `rows` lists them.
void load_listed_lexicons(DomainFacade& facade, std::shared_ptr<sqlite3> const& db,
                          core::DomainRows const& rows) {
  for (auto const& stream : stream_types) {
    // Of synonyms the first loaded wins; a later one is not even read.
    if (facade.lexicons.count(stream.second) != 0) continue;
    std::string const object = keys::kEntitiesPrefix + stream.first;
    // A stream with no listed entities row gets no lexicon.
    if (!rows.has(object)) continue;
    facade.lexicons.emplace(stream.second, std::make_shared<core::LexiconFacade>(db, object));
  }
}

void load_all_rules(DomainFacade& facade, std::shared_ptr<sqlite3> const& db) {
  // All passes share loaded, so a rule taken by its namespace is skipped by the unnamed pass.
  std::set<std::string> loaded;
  for (std::string const& name_space : rule_cluster()) {
    load_rules(facade, db, loaded, name_space, name_space);
  }
  // The unnamed pass runs last and gathers the remaining rows under kUnnamed.
  load_rules(facade, db, loaded, "", domain_info::kUnnamed);
}

}  // namespace

bool load_domain(DomainFacade& facade, std::vector<std::string> const& folders,
                 std::string const& name) {
  return load_domain_with_paths(facade, std::vector<fs::path>(folders.begin(), folders.end()),
                                name);
}

bool load_domain_with_paths(DomainFacade& facade, std::vector<fs::path> const& paths,
                            std::string const& name) {
  wlog::log_runtime(wlog::kTrace, [&](std::ostream& out) {
    out << "[domain]: load domain " << facade.get_sqlite_filename();
  });
  // An empty name loads nothing yet reports success after the trace line.
  if (name.empty()) return true;

  // The info document is replaced, not merged, on each load.
  facade.info = std::make_shared<json>();
  *facade.info = core::get_domain_info(name, paths);
  json const& dom = (*facade.info)[domain_info::kDom];
  // Without a dom object naming the file, loading throws instead of returning false.
  if (!dom.is_object() || !dom.contains(domain_info::kDomFilename)) {
    throw Exception("Cannot load domain (or dependency) " + name);
  }
  facade.sqlite_filename = dom[domain_info::kDomFilename].get<std::string>();
  // Flags come from the config before any rule is read; a non-empty anaphora pass can later set
  // kAnaphora but never clears it.
  set_domain_flags_configfile(facade);
  std::error_code ignored;
  // Only a directory name triggers a build; status errors count as not a directory.
  if (fs::is_directory(fs::status(name, ignored))) build_in_place(facade, paths, name);

  fs::path const file = facade.sqlite_filename;
  // Taken before the file is opened, so never newer than the build read: a
  // build renamed into place meanwhile is loaded by the next request.
  FileVersion const on_file = file_version(facade.sqlite_filename);
  // A missing file returns false, unlike an unknown name, which throws.
  if (!on_file.exists()) {
    wlog::log_runtime(wlog::kTrace, [&](std::ostream& out) {
      out << "Domain file does not exists " << pipeline::quoted(file);
    });
    return false;
  }
  // Everything the domain holds is read through this one connection, which
  // keeps the file it opened while builds are renamed over its name: a
  // second opening by name could pair one build's concepts with another
  // build's rules.
  std::shared_ptr<sqlite3> const db = store::open_existing_file(file);
  if (db == nullptr) return false;
  // rows lists the file's objects once, and both the checks and the lexicon loader consult it.
  core::DomainRows const rows(db.get());
  // This throws on an unfinished or corrupt file before any table is read.
  std::string const version = core::require_loadable_domain(db, file, rows);
  facade.set_build_version(on_file);

  // Exported concepts come from the info document and fall back to the file's output filter when
  // that list is empty.
  facade.exported_concepts = core::get_dom_info_concepts(facade.info);
  if (facade.exported_concepts->empty()) {
    facade.exported_concepts = core::get_output_filter(db, file);
  }
  load_listed_lexicons(facade, db, rows);
  load_lexicon_info(facade, db);
  facade.encoder = std::make_unique<EncoderFacade>(db, keys::kTokenEncoder);
  load_all_rules(facade, db);
  // Candidate indexing runs once all passes have filled the clusters.
  for (auto& cluster : facade.clusters) index_candidates(cluster.second);
  facade.concept_ids = core::load_concept_groups_pairs(db, true);
  // concept_names inverts concept_ids, so the ids must be loaded first.
  facade.concept_names = core::reverse_map(facade.concept_ids);
  facade.concept_definitions = core::load_concept_definitions(db);
  // Namespace actions are derived from the definitions just loaded; match_driver looks them up by
  // cluster name and by "last".
  facade.namespace_actions = dispatch_concept_definitions(facade.concept_definitions);

  // The summary is written into dom after loading and overwrites any SDK version, rule count or
  // concept entry the info file carried.
  json& info = (*facade.info)[domain_info::kDom];
  info[domain_info::kSdkVersion] = version;
  info[domain_info::kRules] = static_cast<std::int64_t>(count_rule(facade));
  info[domain_info::kConcepts] = core::get_dom_db_annotations(db);
  return true;
}

void set_domain_flags_configfile(DomainFacade& facade) {
  // Nothing happens unless info is an object holding an object under kDomInfo; a missing key
  // leaves its flag as it was.
  if (facade.info == nullptr || !facade.info->is_object()) return;
  auto const found = facade.info->find(domain_info::kDomInfo);
  if (found == facade.info->end() || !found->is_object()) return;
  json const& info = *found;
  if (info.contains(domain_info::kAnaphora)) {
    set_flag(facade.flags, DomainFacade::kAnaphora, info[domain_info::kAnaphora].get<bool>());
  }
  if (info.contains(domain_info::kInstances)) {
    set_flag(facade.flags, DomainFacade::kInstances, info[domain_info::kInstances].get<bool>());
  }
  if (!info.contains(domain_info::kNoCrlf)) return;
  json const& no_crlf = info[domain_info::kNoCrlf];
  // An array or an object contributes each element's text; a single non-null value must be a
  // string, or get throws.
  if (no_crlf.is_structured()) {
    for (json const& name : no_crlf) facade.no_crlf_concepts.insert(name.get<std::string>());
  } else if (!no_crlf.is_null()) {
    facade.no_crlf_concepts.insert(no_crlf.get<std::string>());
  }
}

// Builds a fresh row listing from the connection, for callers that have none.
void load_lexicons(DomainFacade& facade, std::shared_ptr<sqlite3> const& db) {
  load_listed_lexicons(facade, db, core::DomainRows(db.get()));
}

void load_lexicon_info(DomainFacade& facade, std::shared_ptr<sqlite3> const& db) {
  std::optional<json> lexicons = core::read_lexicon_info(db.get());
  if (!lexicons) return;
  // The info document is created when absent, so the lexicon info has a place to go.
  if (facade.info == nullptr) facade.info = std::make_shared<json>();
  (*facade.info)[domain_info::kDom][domain_info::kLexicons] = std::move(*lexicons);
}

int check_domain_file(std::string const& options, std::string& message) {
  DomainCompiler const compile = domain_compiler();
  // With no registered compiler, a build throws rather than returning nonzero.
  if (compile == nullptr) {
    throw Exception("Cannot build the domain from its sources: no domain compiler is registered");
  }
  return compile(options, message);
}

int check_domain_file(std::stringstream const& options, std::string& message) {
  return check_domain_file(options.str(), message);
}

std::string get_domain_filename(char const* name) {
  // A null name is treated as an empty one.
  std::string file = name == nullptr ? "" : name;
  if (entry_exists(file)) return file;
  // "news" is tried as it is, then as "news.dom"; a name already ending in ".dom" is not extended
  // again.
  if (!string::ends_with(file, ".dom")) file += ".dom";
  if (entry_exists(file)) return file;
  auto const options = std::make_shared<Options>();
  fill_in_sdk_paths(options);
  // The default folders come as one colon-separated "dapset" list, searched in order; the first
  // hit wins.
  if (options->has("dapset")) {
    for (std::string const& folder : string::split_vector(options->get("dapset"), ':')) {
      fs::path const candidate = fs::path(folder) / file;
      if (entry_exists(candidate)) return candidate.string();
    }
  }
  return file;
}

}  // namespace qor
