// Whether a domain file holds a whole build: the rows that every build
// writes, and those that its own tables name. A row taken out or emptied by
// hand or by a broken copy would otherwise load without a word and the
// domain would find less. The domain load refuses such a file, and so does
// an incremental compile, with the same checks: it must never answer
// success over a file that the load then refuses.

#ifndef ZENTAK_DOMAIN_DOMAIN_PARTS_H_
#define ZENTAK_DOMAIN_DOMAIN_PARTS_H_

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "format/id_tables.h"

struct sqlite3;

namespace qor {
namespace core {

// The rows of a domain file, their names and lengths, listed by one
// statement: what a load asks of the file before it reads the rows.
class DomainRows {
 public:
  // Lists the rows of the open domain file `db`. Store errors propagate.
  explicit DomainRows(sqlite3* db);

  // Whether the row `key`, which is no rule ("rule_...") or pre-filter
  // ("bitset_...") row, is there; compared byte for byte.
  bool has(std::string const& key) const;

 private:
  friend std::string require_loadable_domain(std::shared_ptr<sqlite3> const& db,
                                             std::filesystem::path const& file,
                                             DomainRows const& rows);
  friend std::string require_extendable_domain(std::shared_ptr<sqlite3> const& db,
                                               std::filesystem::path const& file,
                                               compiler::Id2Info const& tokens);

  // Rule and pre-filter rows by rule id, in byte order; every other row by
  // name.
  std::vector<std::pair<std::string, std::int64_t>> rules_;
  std::vector<std::pair<std::string, std::int64_t>> bitsets_;
  std::map<std::string, std::int64_t, std::less<>> others_;
};

// The load's checks of the open domain file `db`, the file `file` that the
// errors name, whose rows `rows` lists: what a load asks of a file before it
// reads the domain, and what a build that extends the file asks too (see
// below). In this order, it throws qor::Exception
//   "Unfinished domain file, its build did not complete: " and the quoted
//       file, when the busy mark of a build that died ("_BUSY_") is there;
//   "Corrupt Domain file, missing table \"<row>\""
//       "uniq_token_map", "uniq_concept_map", "uniq_capture_map" or
//       "uniq_concept_definitions", which every build writes, and
//       "lexicon_info" when it is there but empty, or missing while the file
//       holds a lexicon network ("entities_<type>");
//   "Invalid json lexicon info recorded"
//       "lexicon_info" holds no JSON, or nests deeper than
//       kMaxDomInfoNesting (read_lexicon_info);
//   "Corrupt Domain file, missing network \"<row>\""
//       "token_encoder" when the token map holds a token that constrains
//       anything, "entities_<type>" for every type "lexicon_info" counts,
//       and the rule row "rule_<id>" and pre-filter row "bitset_<id>" of
//       every rule that has either;
//   "Corrupt Domain file, Could not find version nr. " and the quoted file,
//       when the builder's version is missing;
// and returns the builder's version. A file of the builder's version alone
// holds no build and passes: a syntax check ("parse_only") of earlier
// versions left such files, which load as a domain without rules or
// concepts. The token map is read strictly (domain_tables.h gives its
// errors); so is the small "lexicon_info". Store errors propagate.
std::string require_loadable_domain(std::shared_ptr<sqlite3> const& db,
                                    std::filesystem::path const& file, DomainRows const& rows);

// The same checks for a build that extends the domain file `db` and has
// read its token map `tokens` (domain_tables.h load_id_table), which is not
// read again; the rows are listed here. A file of the builder's version
// alone, which holds no build to extend, is refused as one without its
// token map.
std::string require_extendable_domain(std::shared_ptr<sqlite3> const& db,
                                      std::filesystem::path const& file,
                                      compiler::Id2Info const& tokens);

// The JSON of the row "lexicon_info", the description of the lexicons; none
// when the row is missing. Throws qor::Exception "Invalid json lexicon info
// recorded" when it holds no JSON or nests deeper than kMaxDomInfoNesting.
std::optional<nlohmann::json> read_lexicon_info(sqlite3* db);

}  // namespace core
}  // namespace qor

#endif  // ZENTAK_DOMAIN_DOMAIN_PARTS_H_
