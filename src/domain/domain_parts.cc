#include "domain/domain_parts.h"

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "afst/store.h"
#include "domain/domain_info.h"
#include "domain/domain_tables.h"
#include "format/domain_file_keys.h"
#include "foundation/exception.h"
#include "foundation/json_limits.h"

namespace qor {
namespace core {
namespace {

namespace keys = compiler::domain_file;
namespace store = afst::serialization;
using nlohmann::json;

[[noreturn]] void throw_missing(char const* kind, std::string const& row) {
  throw Exception(std::string("Corrupt Domain file, missing ") + kind + " \"" + row + "\"");
}

void require_network(sqlite3* db, std::string const& row) {
  if (!store::has_nonempty_data(db, row)) throw_missing("network", row);
}

// The lexicon types that "lexicon_info" counts. Nothing for a row that is
// missing, no JSON or of another form: its own reader refuses such a row
// when the domain loads.
std::vector<std::string> counted_lexicon_types(sqlite3* db) {
  std::vector<std::string> types;
  store::read_binary_data(db, keys::kLexiconInfo, [&](std::string_view, std::string_view data) {
    if (json_nested_deeper(data, kMaxDomInfoNesting)) return;
    json const info = json::parse(data.begin(), data.end(), nullptr, false);
    if (!info.is_object()) return;
    for (auto const& [type, count] : info.items()) {
      if (type != "entries" && count.is_number() && count > 0) types.push_back(type);
    }
  });
  return types;
}

// A rule is its rule row and its pre-filter row, under one rule id.
void require_rule_pairs(sqlite3* db) {
  std::string const rule_prefix = keys::kRulePrefix;
  std::string const bitset_prefix = keys::kBitsetPrefix;
  std::set<std::string> rules;
  store::foreach_data_length(db, rule_prefix + "%", [&](std::string_view uri, std::int64_t length) {
    if (uri.substr(0, rule_prefix.size()) != rule_prefix) return;
    if (length <= 0) throw_missing("network", std::string(uri));
    rules.emplace(uri.substr(rule_prefix.size()));
  });
  store::foreach_data_length(
      db, bitset_prefix + "%", [&](std::string_view uri, std::int64_t length) {
        if (uri.substr(0, bitset_prefix.size()) != bitset_prefix) return;
        if (length <= 0) throw_missing("network", std::string(uri));
        std::string const id(uri.substr(bitset_prefix.size()));
        if (rules.erase(id) == 0) throw_missing("network", rule_prefix + id);
      });
  if (!rules.empty()) throw_missing("network", bitset_prefix + *rules.begin());
}

void require_tables(sqlite3* db) {
  for (char const* table : {keys::kUniqTokenMap, keys::kUniqConceptMap, keys::kUniqCaptureMap,
                            keys::kUniqConceptDefinitions}) {
    if (!store::has_nonempty_data(db, table)) throw_missing("table", table);
  }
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

// The networks: the encoder holds a path for every constraining token.
void require_networks(sqlite3* db, bool constraining_token) {
  if (constraining_token) require_network(db, keys::kTokenEncoder);
  for (std::string const& type : counted_lexicon_types(db)) {
    require_network(db, keys::kEntitiesPrefix + type);
  }
  require_rule_pairs(db);
}

}  // namespace

void require_domain_parts(std::shared_ptr<sqlite3> const& db) {
  require_tables(db.get());
  require_networks(db.get(), holds_constraining_token(load_token_ids(db)));
}

void require_domain_parts(std::shared_ptr<sqlite3> const& db, compiler::Id2Info const& tokens) {
  require_tables(db.get());
  require_networks(db.get(), holds_constraining_token(tokens));
}

}  // namespace core
}  // namespace qor
