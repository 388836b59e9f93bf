#include "domain/domain_parts.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "afst/store.h"
#include "domain/component_splitter.h"
#include "domain/domain_info.h"
#include "domain/domain_tables.h"
#include "format/domain_file_keys.h"
#include "foundation/exception.h"
#include "foundation/json_limits.h"

namespace qor {
namespace core {
namespace {

namespace fs = std::filesystem;
namespace keys = compiler::domain_file;
namespace store = afst::serialization;
using nlohmann::json;

[[noreturn]] void throw_missing(char const* kind, std::string const& row) {
  throw Exception(std::string("Corrupt Domain file, missing ") + kind + " \"" + row + "\"");
}

bool starts_with(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

void require(std::map<std::string, std::int64_t, std::less<>> const& others, char const* kind,
             std::string const& row) {
  auto const found = others.find(row);
  if (found == others.end() || found->second <= 0) throw_missing(kind, row);
}

// The lexicon types that "lexicon_info" counts. Nothing for a row that is
// missing or of another form; a row that holds no JSON throws
// (read_lexicon_info).
std::vector<std::string> counted_lexicon_types(sqlite3* db) {
  std::vector<std::string> types;
  std::optional<json> const info = read_lexicon_info(db);
  if (!info || !info->is_object()) return types;
  for (auto const& [type, count] : info->items()) {
    if (type != "entries" && count.is_number() && count > 0) types.push_back(type);
  }
  return types;
}

bool holds_lexicon_network(std::map<std::string, std::int64_t, std::less<>> const& others) {
  auto const first = others.lower_bound(std::string_view(keys::kEntitiesPrefix));
  return first != others.end() && starts_with(first->first, keys::kEntitiesPrefix);
}

// A rule is its rule row and its pre-filter row, under one rule id.
void require_rule_pairs(std::vector<std::pair<std::string, std::int64_t>> const& rule_rows,
                        std::vector<std::pair<std::string, std::int64_t>> const& bitset_rows) {
  std::set<std::string> rules;
  for (auto const& [id, length] : rule_rows) {
    if (length <= 0) throw_missing("network", keys::kRulePrefix + id);
    rules.insert(id);
  }
  for (auto const& [id, length] : bitset_rows) {
    if (length <= 0) throw_missing("network", keys::kBitsetPrefix + id);
    if (rules.erase(id) == 0) throw_missing("network", keys::kRulePrefix + id);
  }
  if (!rules.empty()) throw_missing("network", keys::kBitsetPrefix + *rules.begin());
}

// Whether the token map holds a token that constrains anything: every one
// but the token that matches any token, whose identity text is empty.
bool holds_constraining_token(IdMap const& tokens) {
  for (auto const& token : tokens) {
    if (!token.second.empty()) return true;
  }
  return false;
}

// The same for the stored form, seen as load_token_ids sees it: an id that
// the empty text shares is the empty text's, which comes first in byte order.
bool holds_constraining_token(compiler::Id2Info const& tokens) {
  auto const any = tokens.find("");
  for (auto const& [text, info] : tokens) {
    if (!text.empty() && (any == tokens.end() || info.id != any->second.id)) return true;
  }
  return false;
}

// The tables every build writes and the networks they call for; the encoder
// holds a path for every constraining token.
void require_parts(sqlite3* db, std::map<std::string, std::int64_t, std::less<>> const& others,
                   std::vector<std::pair<std::string, std::int64_t>> const& rule_rows,
                   std::vector<std::pair<std::string, std::int64_t>> const& bitset_rows,
                   bool constraining_token) {
  for (char const* table : {keys::kUniqTokenMap, keys::kUniqConceptMap, keys::kUniqCaptureMap,
                            keys::kUniqConceptDefinitions}) {
    require(others, "table", table);
  }
  // Written only with something in it, and whenever a lexicon is built: a
  // domain without lexicons has neither.
  if (others.count(keys::kLexiconInfo) != 0 || holds_lexicon_network(others)) {
    require(others, "table", keys::kLexiconInfo);
  }
  // A description that is no JSON is reported before the networks.
  std::vector<std::string> const lexicon_types = counted_lexicon_types(db);
  if (constraining_token) require(others, "network", keys::kTokenEncoder);
  for (std::string const& type : lexicon_types) {
    require(others, "network", keys::kEntitiesPrefix + type);
  }
  require_rule_pairs(rule_rows, bitset_rows);
}

void require_finished(DomainRows const& rows, fs::path const& file) {
  if (rows.has(keys::kBusy)) {
    throw Exception("Unfinished domain file, its build did not complete: " +
                    pipeline::quoted(file));
  }
}

}  // namespace

DomainRows::DomainRows(sqlite3* db) {
  store::foreach_data_length(db, "%", [&](std::string_view uri, std::int64_t length) {
    if (starts_with(uri, keys::kRulePrefix)) {
      rules_.emplace_back(uri.substr(std::string_view(keys::kRulePrefix).size()), length);
    } else if (starts_with(uri, keys::kBitsetPrefix)) {
      bitsets_.emplace_back(uri.substr(std::string_view(keys::kBitsetPrefix).size()), length);
    } else {
      others_.emplace(uri, length);
    }
  });
}

bool DomainRows::has(std::string const& key) const { return others_.count(key) != 0; }

std::string require_loadable_domain(std::shared_ptr<sqlite3> const& db, fs::path const& file,
                                    DomainRows const& rows) {
  require_finished(rows, file);
  // Only the version, which a build's database holds before the build
  // writes anything: what a syntax check of the sources once left.
  if (rows.rules_.empty() && rows.bitsets_.empty() && rows.others_.size() == 1 &&
      rows.others_.count(keys::kSdkVersion) == 1) {
    return require_sdk_version(db, file);
  }
  require_parts(db.get(), rows.others_, rows.rules_, rows.bitsets_,
                holds_constraining_token(load_token_ids(db)));
  return require_sdk_version(db, file);
}

std::string require_extendable_domain(std::shared_ptr<sqlite3> const& db, fs::path const& file,
                                      compiler::Id2Info const& tokens) {
  DomainRows const rows(db.get());
  require_finished(rows, file);
  require_parts(db.get(), rows.others_, rows.rules_, rows.bitsets_,
                holds_constraining_token(tokens));
  return require_sdk_version(db, file);
}

std::optional<json> read_lexicon_info(sqlite3* db) {
  std::optional<json> info;
  store::read_binary_data(db, keys::kLexiconInfo, [&](std::string_view, std::string_view data) {
    info = json_nested_deeper(data, kMaxDomInfoNesting)
               ? json(json::value_t::discarded)
               : json::parse(data.begin(), data.end(), nullptr, false);
  });
  if (info && info->is_discarded()) throw Exception("Invalid json lexicon info recorded");
  return info;
}

}  // namespace core
}  // namespace qor
