// Whether a domain file holds a whole build: the rows that every build
// writes, and those that its own tables name. A row taken out or emptied by
// hand or by a broken copy would otherwise load without a word and the
// domain would find less; the domain load and the incremental compile both
// refuse such a file.

#ifndef ZENTAK_DOMAIN_DOMAIN_PARTS_H_
#define ZENTAK_DOMAIN_DOMAIN_PARTS_H_

#include <memory>

#include "format/id_tables.h"

struct sqlite3;

namespace qor {
namespace core {

// Checks the open domain file `db` and throws qor::Exception when a part is
// missing or empty:
//   "Corrupt Domain file, missing table \"<row>\""
//       "uniq_token_map", "uniq_concept_map", "uniq_capture_map" or
//       "uniq_concept_definitions", which every build writes;
//   "Corrupt Domain file, missing network \"<row>\""
//       "token_encoder" when the token map holds a token that constrains
//       anything, "entities_<type>" for every type "lexicon_info" counts,
//       and the rule row "rule_<id>" and pre-filter row "bitset_<id>" of
//       every rule that has either.
// Reads the token map strictly (domain_tables.h gives its errors) and only
// the length of the other rows, the small "lexicon_info" apart. Store
// errors propagate.
void require_domain_parts(std::shared_ptr<sqlite3> const& db);
// The same for a reader that has read the token map `tokens` already
// (domain_tables.h load_id_table), which is not read again.
void require_domain_parts(std::shared_ptr<sqlite3> const& db, compiler::Id2Info const& tokens);

}  // namespace core
}  // namespace qor

#endif  // ZENTAK_DOMAIN_DOMAIN_PARTS_H_
