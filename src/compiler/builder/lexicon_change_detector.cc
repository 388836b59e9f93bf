/*
 * Builds, per source file, a table of 64-bit hash sums keyed by input type so an incremental build
 * can tell which lexicons and concept definitions changed. The call order is `open`, then
 * `collect`, then `close` for each source, and `finalize` once at the end. `open` sets the row key
 * and loads the stored table. `collect` walks the tree, and its visitor feeds each lexicon and
 * "on" statement to `add_lexicon` or `add_concept_definition`, which add hashes into `current_`.
 * `close` compares `current_` with `stored_` in both directions, appends differing types to
 * `changed_` and queues changed tables in `pending_`, which `finalize` writes back.
 */
#include "compiler/builder/lexicon_change_detector.h"

#include <cstdio>

#include <boost/variant/apply_visitor.hpp>
#include <nlohmann/json.hpp>

#include "afst/store.h"
#include "compiler/builder/domain_database.h"
#include "compiler/builder/text_hash.h"
#include "compiler/frontend/blackboard.h"
#include "format/domain_file_keys.h"
#include "format/entry_info.h"
#include "format/table_json.h"
#include "format/table_rows.h"

namespace qor {
namespace compiler {
namespace {

namespace store = afst::serialization;

// Between the fields of a hashed text, so that no shift of bytes from one
// field to the next gives the same text.
constexpr char kSeparator = '\x1f';

// Returned by written_input_type when the lexicon has no "input" attribute, so an untyped lexicon
// hashes like one written with input "literal".
char const kDefaultInputType[] = "literal";

// The "input" attribute as written, without its quotes.
std::string written_input_type(ast::node::Lexicon const& lexicon) {
  // Only the first "input" attribute counts. For a value starting with a quote, the first and last
  // bytes are dropped, so "\"stem\"" gives "stem" and a lone "\"" gives the empty text.
  for (auto const& [name, value] : lexicon.attributes) {
    if (name != "input") continue;
    if (value.empty() || value[0] != '"') return value;
    return value.size() < 2 ? std::string() : value.substr(1, value.size() - 2);
  }
  return kDefaultInputType;
}

std::string hex16(std::uint64_t value) {
  // 16 digits plus the terminating NUL; 255 gives "00000000000000ff", so the entry sum always adds
  // a fixed-width field to the hashed text.
  char digits[17];
  std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(value));
  return digits;
}

// `type` in `changed` when `from` lacks it or holds another hash.
void list_differences(HashInfoType const& to, HashInfoType const& from,
                      std::vector<std::string>& changed) {
  // Checks one direction only; close calls it both ways so that types present on just one side are
  // listed too.
  for (auto const& [type, hash] : to) {
    auto const found = from.find(type);
    if (found == from.end() || found->second != hash) changed.push_back(type);
  }
}

}  // namespace

std::uint64_t lexicon_hasher(ast::node::Lexicon const& lexicon) {
  std::uint64_t entries = 0;
  std::string text;
  // Entry hashes are added with wrap-around modulo 2^64, so the sum does not depend on entry
  // order; two identical entries add their hash twice, so removing one of them changes the sum.
  for (ast::node::LexiconEntry const& entry : lexicon.entries) {
    text.assign(entry.text).append(1, kSeparator).append(entry.value);
    entries += text_hash(text);
  }
  // The written type, not lexicon_hash_type, goes into the text, so "lemma" and "stem" lexicons
  // hash differently even when summed under the same key.
  text.assign(written_input_type(lexicon)).append(1, kSeparator).append(lexicon.target.uri());
  text.append(1, kSeparator);
  bool first = true;
  // Pairs are joined in the order attributes() iterates, so that order is part of the hash.
  for (auto const& [key, value] : lexicon.target.attributes()) {
    if (!first) text += ';';
    first = false;
    text.append(key).append(1, '=').append(value);
  }
  text.append(1, kSeparator).append(hex16(entries));
  return text_hash(text);
}

std::uint64_t concept_definition_hasher(ast::node::AnnotationDefinition const& definition) {
  // Each entry becomes a two-element [key, value] array in definition order, so reordering the
  // entries changes the hash.
  nlohmann::json pairs = nlohmann::json::array();
  for (auto const& [key, value] : definition.entries) {
    pairs.push_back(nlohmann::json::array(
        {key,
         boost::apply_visitor(
             [](auto const& alternative) { return attribute_to_json()(alternative); }, value)}));
  }
  return text_hash(definition.names + kSeparator + pairs.dump());
}

std::string lexicon_hash_type(ast::node::Lexicon const& lexicon) {
  return lexicon_input_type(written_input_type(lexicon));
}

LexiconChangeDetector::LexiconChangeDetector(Blackboard& blackboard)
    : database_(blackboard.domain_database) {}

void LexiconChangeDetector::open(std::string const& path) {
  // Kept for close, which queues the table under this key.
  key_ = domain_file::kUniqLexiconHashPrefix + path;
  // Cleared so each source's sums start from zero; sums from the previous source would otherwise
  // carry over.
  current_.clear();
  if (database_ != nullptr && database_->db_inc != nullptr) {
    stored_ = store::get_object<HashInfoType>(database_->db_inc.get(), key_);
  }
}

void LexiconChangeDetector::collect(ast::node::Root const& root) {
  LexiconChangeDetectorVisitor visitor(*this);
  ast::Visitor<LexiconChangeDetectorVisitor>(visitor).walk(root);
}

void LexiconChangeDetector::close(std::string const& /*path*/) {
  list_differences(current_, stored_, changed_);
  list_differences(stored_, current_, changed_);
  // Only differing tables are queued, so finalize rewrites just the rows of changed sources.
  if (current_ != stored_) pending_.emplace_back(key_, current_);
}

void LexiconChangeDetector::finalize() {
  if (database_ == nullptr || database_->db_inc == nullptr) return;
  for (auto const& [key, table] : pending_) {
    // No row reads as an empty table, and is what a full build leaves.
    if (table.empty()) {
      store::delete_binary_data(database_->db_inc.get(), key);
    } else {
      store::store_object(database_->db_inc.get(), key, table, "");
    }
  }
}

void LexiconChangeDetector::add_lexicon(ast::node::Lexicon const& lexicon) {
  // The type key comes from lexicon_hash_type while the hash uses the written type; += wraps
  // modulo 2^64 and starts at zero for a new key.
  current_[lexicon_hash_type(lexicon)] += lexicon_hasher(lexicon);
}

void LexiconChangeDetector::add_concept_definition(
    ast::node::AnnotationDefinition const& definition) {
  // Every "on" statement of a source is summed under the single kOnStatementsType key.
  current_[domain_file::kOnStatementsType] += concept_definition_hasher(definition);
}

bool LexiconChangeDetectorVisitor::enter(ast::node::Lexicon const& lexicon) {
  detector_.add_lexicon(lexicon);
  return false;
}

bool LexiconChangeDetectorVisitor::enter(ast::node::AnnotationDefinition const& definition) {
  detector_.add_concept_definition(definition);
  return false;
}

bool LexiconChangeDetectorVisitor::enter(ast::node::Rule const& /*rule*/) { return false; }

std::shared_ptr<LexiconChangeDetector> get_visitor_detect_incremental_changes(
    Blackboard& blackboard) {
  return std::make_shared<LexiconChangeDetector>(blackboard);
}

}  // namespace compiler
}  // namespace qor
