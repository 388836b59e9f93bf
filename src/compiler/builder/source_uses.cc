/*
 * Keeps, for each source, the token, concept and capture keys it uses as a JSON row of the side
 * file, and works out from two such records which keys a source stopped using. without and
 * given_up do set arithmetic over sorted std::sets. read_source_uses and store_source_uses read
 * and write the row under the same key. source_uses_recorded checks that every source has a row
 * with a single scan of the rows.
 */
#include "compiler/builder/source_uses.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <functional>
#include <iterator>
#include <string_view>

#include <nlohmann/json.hpp>

#include "afst/store.h"
#include "format/domain_file_keys.h"
#include "foundation/exception.h"

namespace qor {
namespace compiler {
namespace {

namespace store = afst::serialization;
using nlohmann::json;

char const kTokens[] = "tokens";
char const kConcepts[] = "concepts";
char const kCaptures[] = "captures";

std::string row_key(std::string const& path) {
  return domain_file::kUniqSourceUsesPrefix + path;
}

std::set<std::string> difference(std::set<std::string> const& from,
                                 std::set<std::string> const& without) {
  std::set<std::string> left;
  // std::set_difference needs both ranges sorted by the same order, which std::set's ordering
  // provides.
  std::set_difference(from.begin(), from.end(), without.begin(), without.end(),
                      std::inserter(left, left.end()));
  return left;
}

}  // namespace

bool SourceUses::operator==(SourceUses const& other) const {
  return tokens == other.tokens && concepts == other.concepts && captures == other.captures;
}

void SourceUses::add(SourceUses const& other) {
  tokens.insert(other.tokens.begin(), other.tokens.end());
  concepts.insert(other.concepts.begin(), other.concepts.end());
  captures.insert(other.captures.begin(), other.captures.end());
}

SourceUses SourceUses::without(SourceUses const& other) const {
  SourceUses left;
  left.tokens = difference(tokens, other.tokens);
  left.captures = difference(captures, other.captures);
  // A key that the other source uses as a capture is also used as a concept, so it is removed from
  // the concepts as well.
  left.concepts = difference(difference(concepts, other.concepts), other.captures);
  return left;
}

SourceUses given_up(SourceUses const& before, SourceUses const& now) {
  SourceUses keys = before;
  // For example, with before captures {X} and now concepts {X}, X joins the concepts here. The
  // result then gives up X as a capture but not as a concept, since now still uses it as one.
  keys.concepts.insert(before.captures.begin(), before.captures.end());
  return keys.without(now);
}

std::optional<SourceUses> read_source_uses(sqlite3* side, std::string const& path) {
  std::string const key = row_key(path);
  if (!store::has_binary_data(side, key)) return std::nullopt;
  std::vector<char> const data = store::get_binary_data(side, key).second;
  try {
    json const row = json::parse(data.begin(), data.end());
    SourceUses uses;
    row.at(kTokens).get_to(uses.tokens);
    row.at(kConcepts).get_to(uses.concepts);
    row.at(kCaptures).get_to(uses.captures);
    return uses;
  } catch (json::exception const&) {
    // Parse errors, missing fields and fields that are not arrays of strings all end here as one
    // error naming the row.
    throw Exception("Invalid record of the keys a source uses: " + key);
  }
}

void store_source_uses(sqlite3* side, std::string const& path, SourceUses const& uses) {
  // nlohmann::json keeps object keys sorted, and dump() without an indent writes the compact form,
  // so equal uses always give the same text.
  std::string const text =
      json{{kCaptures, uses.captures}, {kConcepts, uses.concepts}, {kTokens, uses.tokens}}.dump();
  store::store_binary_data(side, row_key(path), "", text.data(), text.size());
}

bool source_uses_recorded(sqlite3* side, std::vector<std::string> const& paths) {
  if (side == nullptr) return false;
  try {
    // One look at the keys, not one a source: a domain may have hundreds.
    std::set<std::string, std::less<>> recorded;
    // The "%" after the prefix is the pattern that selects every row of this kind in one pass.
    store::foreach_data_length(side, std::string(domain_file::kUniqSourceUsesPrefix) + "%",
                               [&recorded](std::string_view key, std::int64_t /*length*/) {
                                 recorded.emplace(key);
                               });
    // An empty list of paths gives true.
    return std::all_of(paths.begin(), paths.end(), [&recorded](std::string const& path) {
      return recorded.count(row_key(path)) != 0;
    });
  } catch (std::exception const&) {
    // Any failure while reading the rows counts as the rows not being recorded.
    return false;
  }
}

}  // namespace compiler
}  // namespace qor
