// Whether a domain file holds a whole build: the rows that every build
// writes, and those that its own tables name. A row taken out or emptied by
// hand or by a broken copy would otherwise load without a word and the
// domain would find less; the domain load and the incremental compile both
// refuse such a file.

#ifndef ZENTAK_DOMAIN_DOMAIN_PARTS_H_
#define ZENTAK_DOMAIN_DOMAIN_PARTS_H_

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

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
  friend void require_domain_parts(std::shared_ptr<sqlite3> const& db, DomainRows const& rows);
  friend void require_domain_parts(std::shared_ptr<sqlite3> const& db,
                                   compiler::Id2Info const& tokens);

  // Rule and pre-filter rows by rule id, in byte order; every other row by
  // name.
  std::vector<std::pair<std::string, std::int64_t>> rules_;
  std::vector<std::pair<std::string, std::int64_t>> bitsets_;
  std::map<std::string, std::int64_t, std::less<>> others_;
};

// Checks the open domain file `db` and throws qor::Exception when a part is
// missing or empty:
//   "Corrupt Domain file, missing table \"<row>\""
//       "uniq_token_map", "uniq_concept_map", "uniq_capture_map" or
//       "uniq_concept_definitions", which every build writes, and
//       "lexicon_info" when it is there but empty;
//   "Corrupt Domain file, missing network \"<row>\""
//       "token_encoder" when the token map holds a token that constrains
//       anything, "entities_<type>" for every type "lexicon_info" counts,
//       and the rule row "rule_<id>" and pre-filter row "bitset_<id>" of
//       every rule that has either.
// A file of the builder's version alone holds no build and passes: a
// syntax check ("parse_only") of earlier versions left such files, which
// load as a domain without rules or concepts.
// Reads the names and lengths of all rows in one statement, then the token
// map strictly (domain_tables.h gives its errors) and the small
// "lexicon_info". Store errors propagate.
void require_domain_parts(std::shared_ptr<sqlite3> const& db);
// The same with the rows of `db` already listed.
void require_domain_parts(std::shared_ptr<sqlite3> const& db, DomainRows const& rows);
// The same for a reader that has read the token map `tokens` already
// (domain_tables.h load_id_table), which is not read again.
void require_domain_parts(std::shared_ptr<sqlite3> const& db, compiler::Id2Info const& tokens);

}  // namespace core
}  // namespace qor

#endif  // ZENTAK_DOMAIN_DOMAIN_PARTS_H_
