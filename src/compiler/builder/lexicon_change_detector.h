// Change detection for incremental builds: before an incremental build
// builds anything it learns which lexicon transducers (one per input type)
// and whether the concept definitions must be made anew, by comparing a
// hash per input type and source with the one the previous build stored in
// the domain's side file.
//
//   auto detector = get_visitor_detect_incremental_changes(blackboard);
//   for (each parsed source) { detector->open(path); detector->collect(root);
//                              detector->close(path); }
//   detector->changed_types();   // e.g. {"stem", "stem"}: rebuild the stem lexicon
//   ...                          // the build
//   detector->finalize();        // stores the new hashes
//
// A source's row in the side file is "uniq_lexicon_hash" + its canonical
// path, holding a HashInfoType: per input type the sum (modulo 2^64) of the
// hashes of the source's lexicons of that type, and under "on" the sum of
// the hashes of its "on" statements. Lexicons with input "lemma" or
// "normalized_lemma" count under "stem" or "normalized_stem", the streams
// they are built into.

#ifndef ZENTAK_COMPILER_BUILDER_LEXICON_CHANGE_DETECTOR_H_
#define ZENTAK_COMPILER_BUILDER_LEXICON_CHANGE_DETECTOR_H_

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "compiler/frontend/ast.h"
#include "compiler/frontend/domain_builder_interface.h"
#include "format/id_tables.h"

namespace qor {
namespace compiler {

class Blackboard;
class DomainDatabase;

// The hash of one lexicon statement. With H the text hash (text_hash.h) and
// "|" the byte 0x1F:
//   H(type | uri | attributes | S)
// where type is the "input" attribute as written (unquoted; "literal"
// without one), uri and attributes those of the target (pairs as "k=v"
// joined by ";"), and S the sum of H(text | value) over the entries, as 16
// lower-case hexadecimal digits. Entry order does not matter; moving an
// entry to another lexicon does.
std::uint64_t lexicon_hasher(ast::node::Lexicon const& lexicon);

// The hash of one "on" statement: H(names | pairs), the pairs in the compact
// JSON form that the concept definitions are stored in.
std::uint64_t concept_definition_hasher(ast::node::AnnotationDefinition const& definition);

// The type a lexicon's hash is summed under.
std::string lexicon_hash_type(ast::node::Lexicon const& lexicon);

class LexiconChangeDetector : public DomainBuilderInterface {
 public:
  // Shares the blackboard's domain database (may be null: then nothing is
  // read or written and every type found counts as changed).
  explicit LexiconChangeDetector(Blackboard& blackboard);

  // Empties the current table and, when the side file is open, loads the
  // stored one of `path` (empty when there is no row). A row that is not
  // JSON throws the JSON library's parse error; JSON of another form reads
  // as an empty table.
  void open(std::string const& path) override;
  // Adds the hash of every lexicon and "on" statement of the source, at any
  // depth of namespaces and chains, to the current table.
  void collect(ast::node::Root const& root) override;
  // Lists every type whose hash differs: each type of the current table that
  // the stored one lacks or holds with another hash, then each type of the
  // stored table that the current one lacks or holds with another hash (so a
  // changed hash is listed twice). When the tables differ, the current one
  // is kept for finalize.
  void close(std::string const& path) override;
  // Writes the kept tables of the changed sources, in order, when the side
  // file is open; an empty one deletes the source's row. Store errors
  // propagate.
  void finalize() override;

  void add_lexicon(ast::node::Lexicon const& lexicon);
  void add_concept_definition(ast::node::AnnotationDefinition const& definition);

  // The types listed by every close so far, duplicates kept.
  std::vector<std::string> const& changed_types() const { return changed_; }

 private:
  HashInfoType stored_;
  HashInfoType current_;
  std::shared_ptr<DomainDatabase> database_;
  std::vector<std::string> changed_;
  std::vector<std::pair<std::string, HashInfoType>> pending_;
  std::string key_;
};

// The statement walk of collect: lexicons and "on" statements inside
// namespaces and chains at any depth; rules are not entered.
class LexiconChangeDetectorVisitor {
 public:
  explicit LexiconChangeDetectorVisitor(LexiconChangeDetector& detector) : detector_(detector) {}

  bool enter(ast::node::Lexicon const& lexicon);
  bool enter(ast::node::AnnotationDefinition const& definition);
  bool enter(ast::node::Rule const& rule);

 private:
  LexiconChangeDetector& detector_;
};

// A new detector over the blackboard's current domain database.
std::shared_ptr<LexiconChangeDetector> get_visitor_detect_incremental_changes(
    Blackboard& blackboard);

}  // namespace compiler
}  // namespace qor

#endif  // ZENTAK_COMPILER_BUILDER_LEXICON_CHANGE_DETECTOR_H_
