// Whether a domain file holds a whole build: the rows that every build
// writes, and those that its own tables name. A row taken out or emptied by
// hand or by a broken copy would otherwise load without a word and the
// domain would find less; the domain load and the incremental compile both
// refuse such a file.

#ifndef ZENTAK_DOMAIN_DOMAIN_PARTS_H_
#define ZENTAK_DOMAIN_DOMAIN_PARTS_H_

#include <memory>

struct sqlite3;

namespace qor {
namespace core {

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

}  // namespace core
}  // namespace qor

#endif  // ZENTAK_DOMAIN_DOMAIN_PARTS_H_
