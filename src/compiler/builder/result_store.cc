#include "compiler/builder/result_store.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <optional>
#include <sstream>
#include <tuple>

#include <nlohmann/json.hpp>

#include <fst/vector-fst.h>

#include "afst/builder.h"
#include "afst/fsm_store.h"
#include "afst/network_algorithms.h"
#include "afst/store.h"
#include "compiler/builder/ast_apply.h"
#include "compiler/builder/domain_database.h"
#include "compiler/builder/label_replacement.h"
#include "compiler/builder/pre_filter.h"
#include "compiler/builder/rule_fst.h"
#include "compiler/builder/rule_matcher_type.h"
#include "compiler/builder/token_paths.h"
#include "compiler/frontend/blackboard.h"
#include "compiler/frontend/rule_print.h"
#include "compiler/frontend/rule_row.h"
#include "compiler/passes/rule_warnings.h"
#include "format/domain_file_keys.h"
#include "format/table_rows.h"
#include "foundation/exception.h"
#include "foundation/options.h"
#include "foundation/split_join.h"
#include "foundation/temp_files.h"
#include "foundation/text_stream_type.h"

namespace qor {
namespace compiler {
namespace {

namespace keys = domain_file;
namespace store = afst::serialization;

// The stored table of row `key`, empty when there is none. A table that
// reads as another form is a damaged domain: building on with an empty one
// would number its keys anew while the rules kept from earlier builds
// carry the old ids.
template <typename Table>
Table read_table(std::shared_ptr<sqlite3> const& db, char const* key) {
  try {
    return store::get_object_strict<Table>(db.get(), key);
  } catch (nlohmann::json::parse_error const&) {
    throw;
  } catch (nlohmann::json::exception const&) {
    throw FatalException(std::string("Cannot read stored table ") + key);
  }
}

std::set<std::string> read_update_types(IOptions const* options) {
  std::string const value = options == nullptr ? "all" : options->get("update_lexicons", "all");
  std::set<std::string> types;
  if (value == "all") {
    for (auto const& stream : stream_types) types.insert(lexicon_input_type(stream.first));
  } else if (value != "none") {
    for (std::string const& type : string::split_vector(value, ';')) {
      types.insert(lexicon_input_type(type));
    }
  }
  return types;
}

// Registers `key` with the id `next` unless it is there; its id.
std::uint64_t add_key(Id2Info& table, std::uint64_t& next, std::string const& key) {
  auto const [entry, added] = table.try_emplace(key, IdInfo{next});
  if (added) ++next;
  return entry->second.id;
}

// One above the highest id of `table`: keys that left leave gaps, which a
// new key must not fill with the id of one that stays.
std::uint64_t next_id(Id2Info const& table) {
  std::uint64_t highest = 0;
  for (auto const& entry : table) highest = std::max(highest, entry.second.id);
  return highest + 1;
}

// Takes the keys `unused` out of `table`; the ids they had.
std::set<std::uint64_t> erase_keys(Id2Info& table, std::set<std::string> const& unused) {
  std::set<std::uint64_t> ids;
  for (std::string const& key : unused) {
    auto const found = table.find(key);
    if (found == table.end()) continue;
    ids.insert(found->second.id);
    table.erase(found);
  }
  return ids;
}

// The keys of `table` that `used` lacks (and, given, `also_used` too).
std::set<std::string> keys_not_in(Id2Info const& table, std::set<std::string> const& used,
                                  std::set<std::string> const* also_used = nullptr) {
  std::set<std::string> left;
  for (auto const& entry : table) {
    if (used.count(entry.first) != 0) continue;
    if (also_used != nullptr && also_used->count(entry.first) != 0) continue;
    left.insert(entry.first);
  }
  return left;
}

std::uint64_t find_key(Id2Info const& table, std::string const& key) {
  auto const found = table.find(key);
  if (found == table.end()) throw FatalException("unregistered id key: " + key);
  return found->second.id;
}

std::string file_name(std::string const& path) {
  return std::filesystem::path(path).filename().string();
}

// The index of a source-file entry "<hex index>_<file name>" -> path, when
// (key, path) is one.
std::optional<std::uint32_t> listed_index(std::string const& key, std::string const& path) {
  std::size_t const separator = key.find('_');
  if (separator == 0 || separator == std::string::npos || separator > 8) return std::nullopt;
  for (std::size_t i = 0; i < separator; ++i) {
    char const c = key[i];
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return std::nullopt;
  }
  if (key.compare(separator + 1, std::string::npos, file_name(path)) != 0) return std::nullopt;
  return static_cast<std::uint32_t>(std::stoul(key.substr(0, separator), nullptr, 16));
}

std::shared_ptr<DomainDatabase> const& database_of(Blackboard const& blackboard) {
  if (blackboard.domain_database == nullptr) {
    throw FatalException("no domain database to build into");
  }
  return blackboard.domain_database;
}

StoredTables read_tables(DomainDatabase const& database) {
  StoredTables tables;
  tables.concept_definitions =
      read_table<ConceptDefinitionsToExtend>(database.db, keys::kUniqConceptDefinitions);
  tables.token_ids = read_table<Id2Info>(database.db, keys::kUniqTokenMap);
  tables.concept_ids = read_table<Id2Info>(database.db, keys::kUniqConceptMap);
  tables.capture_ids = read_table<Id2Info>(database.db, keys::kUniqCaptureMap);
  return tables;
}

}  // namespace

ResultStore::ResultStore(Blackboard& blackboard)
    : ResultStore(blackboard, read_tables(*database_of(blackboard))) {}

ResultStore::ResultStore(Blackboard& blackboard, StoredTables tables)
    : blackboard_(blackboard),
      database_(database_of(blackboard)),
      encoder_(std::make_shared<afst::Builder>()),
      token_ids_(std::move(tables.token_ids)),
      concept_ids_(std::move(tables.concept_ids)),
      capture_ids_(std::move(tables.capture_ids)),
      next_token_id_(next_id(token_ids_)),
      next_concept_id_(next_id(concept_ids_)),
      next_capture_id_(next_id(capture_ids_)) {
  update_types_ = read_update_types(blackboard_.options.get());
  if (auto stored = store::get_fsm(database_->db, keys::kTokenEncoder)) {
    encoder_->push_network(std::move(stored));
  }
  // Every source is parsed again when an "on" statement changed, so the
  // definitions are rebuilt from them: extending the stored ones would keep
  // removed and edited pairs in force.
  if (update_types_.count(keys::kOnStatementsType) == 0) {
    stored_definitions_ = std::move(tables.concept_definitions);
  }
  source_files_ = read_table<StringStringMap>(database_->db_inc, keys::kUniqId2FilenameMap);
  for (auto const& entry : source_files_) listed_sources_.insert(entry.second);
}

ResultStore::~ResultStore() = default;

void ResultStore::open(std::string const& path) {
  current_file_ = path;
  auto indexed = file_indexes_.find(path);
  if (indexed == file_indexes_.end()) {
    std::optional<std::uint32_t> stored;
    std::int64_t highest = -1;
    for (auto const& [key, listed] : source_files_) {
      std::optional<std::uint32_t> const index = listed_index(key, listed);
      if (!index) continue;
      highest = std::max<std::int64_t>(highest, *index);
      if (listed == path && !stored) stored = index;
    }
    indexed = file_indexes_.emplace(path, stored ? *stored : highest + 1).first;
  }
  std::ostringstream text;
  text << std::hex << indexed->second << '_' << file_name(path);
  source_files_.emplace(text.str(), path);
  file_id_ = text.str() + "_";
  debug_id_ = get_debug_id(path);
  source_files_.emplace(debug_id_, path);
  recording_ = &collected_uses_[path];
  if (recorded_uses_.count(path) == 0) {
    recorded_uses_.emplace(path, read_source_uses(database_->db_inc.get(), path));
  }
}

void ResultStore::collect(ast::node::Root const& root) {
  // A source's rows in one commit rather than one each: a commit syncs the
  // file, and a source writes two rows a rule.
  store::WriteBatch batch(database_->db.get());
  drop_old_rules();
  ast::apply(root, *this);
  batch.commit();
}

void ResultStore::close(std::string const& /*path*/) {
  file_id_.clear();
  recording_ = &build_uses_;
}

void ResultStore::finalize() {
  store::WriteBatch batch(database_->db.get());
  if (!update_types_.empty()) build_lexicons();
  bool const every_source = collected_every_source();
  // The statements of the sources not collected are as they were stored
  // (a changed one has every source collected); those of all sources make
  // each definition anew, whatever an earlier build stored.
  if (stored_definitions_ && !every_source) concept_definitions_ = std::move(*stored_definitions_);
  add_concept_definition_to_capture_groups(*this, concept_definitions_);
  std::set<std::uint64_t> const dropped_tokens = drop_unused_keys(every_source);
  store_encoder(dropped_tokens);
  store::store_object(database_->db.get(), keys::kUniqTokenMap, token_ids_, "");
  store::store_object(database_->db.get(), keys::kUniqConceptDefinitions, concept_definitions_,
                      "");
  store::store_object(database_->db.get(), keys::kUniqConceptMap, concept_ids_, "");
  store::store_object(database_->db.get(), keys::kUniqCaptureMap, capture_ids_, "");
  batch.commit();
  store::store_object(database_->db_inc.get(), keys::kUniqId2FilenameMap, source_files_, "");
  if (database_->db_inc == nullptr) return;
  store::WriteBatch side_batch(database_->db_inc.get());
  for (auto const& [path, uses] : collected_uses_) {
    std::optional<SourceUses> const& recorded = recorded_uses_[path];
    if (!recorded || *recorded != uses) store_source_uses(database_->db_inc.get(), path, uses);
  }
  side_batch.commit();
}

bool ResultStore::collected_every_source() const {
  return std::all_of(listed_sources_.begin(), listed_sources_.end(),
                     [this](std::string const& path) { return collected_uses_.count(path) != 0; });
}

SourceUses ResultStore::unused_keys(bool every_source) const {
  SourceUses used = build_uses_;
  for (auto const& entry : collected_uses_) used.add(entry.second);
  SourceUses unused;
  if (every_source) {
    unused.tokens = keys_not_in(token_ids_, used.tokens);
    unused.captures = keys_not_in(capture_ids_, used.captures);
    unused.concepts = keys_not_in(concept_ids_, used.concepts, &used.captures);
    return unused;
  }
  // Only what a collected source gave up can have left; whether another
  // source still uses it, their records tell.
  for (auto const& [path, uses] : collected_uses_) {
    std::optional<SourceUses> const& recorded = recorded_uses_.at(path);
    if (recorded) unused.add(given_up(*recorded, uses));
  }
  if (unused.empty()) return unused;
  unused = unused.without(used);
  for (std::string const& path : listed_sources_) {
    if (unused.empty()) break;
    if (collected_uses_.count(path) != 0) continue;
    std::optional<SourceUses> const recorded = read_source_uses(database_->db_inc.get(), path);
    if (!recorded) return SourceUses();
    unused = unused.without(*recorded);
  }
  return unused;
}

std::set<std::uint64_t> ResultStore::drop_unused_keys(bool every_source) {
  SourceUses const unused = unused_keys(every_source);
  erase_keys(capture_ids_, unused.captures);
  erase_keys(concept_ids_, unused.concepts);
  return erase_keys(token_ids_, unused.tokens);
}

void ResultStore::store_encoder(std::set<std::uint64_t> const& dropped) {
  // An encoder that gained and lost no path stays as stored: built again,
  // it could come out in other bytes than the build that stored it wrote.
  if (!encoder_grew_ && dropped.empty()) return;
  std::shared_ptr<fst::StdVectorFst> network;
  if (encoder_grew_) {
    // The paths are built one by one and united once here: nothing reads
    // the encoder before, and uniting after every token is quadratic.
    auto& paths = encoder_->roots.front()->children;
    encoder_->current = paths.back().get();
    encoder_->applyUnion(0);
    if (dropped.empty()) {
      store::store_fsm(encoder_, database_->db, keys::kTokenEncoder, "");
      return;
    }
    network = std::make_shared<fst::StdVectorFst>(*encoder_->build(true));
  } else {
    network = store::get_fsm(database_->db, keys::kTokenEncoder);
    if (network == nullptr) return;
  }
  drop_token_paths(*network, dropped);
  if (network->Start() == fst::kNoStateId) {
    store::delete_binary_data(database_->db.get(), keys::kTokenEncoder);
  } else {
    store::store_fsm(*network, database_->db, keys::kTokenEncoder, "");
  }
}

std::uint64_t ResultStore::add_token(ast::node::RuleToken const& token) {
  std::string key = make_id(token);
  auto const known = token_ids_.find(key);
  std::uint64_t id;
  if (known != token_ids_.end()) {
    id = known->second.id;
  } else {
    id = add_key(token_ids_, next_token_id_, key);
    if (push_token_path(*encoder_, token, id)) encoder_grew_ = true;
  }
  recording_->tokens.insert(std::move(key));
  return id;
}

std::uint64_t ResultStore::add_concept(ast::node::RuleConcept const& concept_ref) {
  std::string key = make_id(concept_ref);
  std::uint64_t const id = add_key(concept_ids_, next_concept_id_, key);
  recording_->concepts.insert(std::move(key));
  return id;
}

std::uint64_t ResultStore::add_capture(ast::node::RuleCapture const& capture) {
  std::string const uri = make_id(capture);
  add_key(capture_ids_, next_capture_id_, uri);
  note_capture(uri);
  return add_key(concept_ids_, next_concept_id_, uri);
}

void ResultStore::note_capture(std::string const& uri) {
  recording_->captures.insert(uri);
}

std::uint64_t ResultStore::add_capture(std::string const& uri) {
  if (uri.rfind("zek::", 0) == 0) return std::numeric_limits<std::uint64_t>::max();
  ast::node::RuleCapture capture;
  capture.target.set_uri(uri);
  return add_capture(capture);
}

std::uint64_t ResultStore::get_id(ast::node::RuleToken const& token) const {
  return find_key(token_ids_, make_id(token));
}

std::uint64_t ResultStore::get_id(ast::node::RuleConcept const& concept_ref) const {
  return find_key(concept_ids_, make_id(concept_ref));
}

std::uint64_t ResultStore::get_id(ast::node::RuleCapture const& capture) const {
  return find_key(concept_ids_, make_id(capture));
}

void ResultStore::add_rule(ast::node::Rule& rule) {
  std::ostringstream id;
  id << RuleMakeID{file_id_, group_id_, namespaces_, rule.line,
                   group_id_.empty() ? 0 : next_group_counter()}
     << make_id(rule);
  std::string const rule_id = id.str();
  if (!rule_ids_.emplace(rule_id, IdInfo{rule_ids_.size() + 1}).second) return;

  auto builder = std::make_shared<afst::Builder>();
  fst::StdVectorFst& network = detail::push_ast_rule(builder, rule);
  replace_rule_ids(network);
  // Built, the network is free of epsilon arcs; with its labels replaced it
  // may read as another network, made minimal again.
  afst::make_minimal(&network);
  std::uint64_t const rt = rule::specialization::rule_specialization_type(rule);
  warnings::check_for_warning(rule, namespaces_);
  store::store_fsm(network, database_->db, keys::kRulePrefix + rule_id,
                   rule_attributes(rule, debug_id_, rt));

  PreFilter const pre_filter = make_pre_filter(rule);
  store::store_fsm(*pre_filter.network, database_->db, keys::kBitsetPrefix + rule_id,
                   pre_filter.attributes);
}

void ResultStore::drop_old_rules() {
  std::vector<std::string> old;
  store::foreach_rule(
      database_->db,
      [this, &old](std::tuple<std::string, std::string> const& row) {
        if (is_rule_row_of(std::get<0>(row), file_id_)) old.push_back(std::get<0>(row));
        return true;
      },
      "%$VOZ:%");
  for (std::string const& key : old) {
    if (!store::delete_binary_data(database_->db.get(), key)) {
      throw FatalException("Cannot delete the old rule row " + key);
    }
  }
}

void ResultStore::push_namespace(std::string const& name) { namespaces_.push_back(name); }

void ResultStore::pop_namespace() { namespaces_.pop_back(); }

void ResultStore::set_group_id() { group_id_ = generate_uniq_name("", ""); }

void ResultStore::clear_group_id() { group_id_.clear(); }

std::string const& ResultStore::filename() const { return database_->file_name; }

std::int64_t ResultStore::timestamp() const { return database_->domain_timestamp; }

void DomainParserChecker::open(std::string const& /*path*/) {}
void DomainParserChecker::collect(ast::node::Root const& /*root*/) {}
void DomainParserChecker::close(std::string const& /*path*/) {}
void DomainParserChecker::finalize() {}

std::shared_ptr<DomainBuilderInterface> get_visitor_builder(Blackboard& blackboard,
                                                            StoredTables tables) {
  return std::make_shared<ResultStore>(blackboard, std::move(tables));
}

std::shared_ptr<DomainBuilderInterface> get_visitor_syntax(Blackboard& /*blackboard*/) {
  return std::make_shared<DomainParserChecker>();
}

}  // namespace compiler
}  // namespace qor
