// The builder behind a domain build's "Build" walk: it turns every parsed
// source into the rows of the domain file that the runtime loads. Per rule a
// rule transducer ("rule_" + rule id) and a pre-filter ("bitset_" + rule
// id); at the end the token encoder and the id tables of tokens, concepts
// and captures, and in the side file the table of source files.
//
//   auto store = std::make_shared<ResultStore>(blackboard);  // or get_visitor_builder
//                                                            // with the tables read
//   for (each source) { store->open(path); store->collect(root); store->close(path); }
//   store->finalize();
//
// Lexicon statements are gathered into a lexicon cache, one EntryCache per
// input type, which finalize builds into one lexicon transducer per input
// type ("entities_" + type) and the counts "lexicon_info"; "on"
// statements are merged into the concept definitions.
//
// Ids stay stable across builds of one domain file: construction loads the
// stored tables and the encoder, new keys get the highest id held plus 1,
// and a source keeps the file index under which the side file lists its
// path. Collecting a source first deletes the rows its rules had. The keys
// each source registers are recorded in the side file (source_uses.h); a
// key that no source and no concept definition uses any more leaves the
// tables, and a token its encoder path, as a full build would never have
// made them.

#ifndef ZENTAK_COMPILER_BUILDER_RESULT_STORE_H_
#define ZENTAK_COMPILER_BUILDER_RESULT_STORE_H_

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "compiler/builder/rule_ids.h"
#include "compiler/builder/source_uses.h"
#include "compiler/builder/stored_tables.h"
#include "compiler/frontend/domain_builder_interface.h"
#include "format/entry_info.h"
#include "format/id_tables.h"

namespace qor {
namespace afst {
class Builder;
}  // namespace afst

namespace compiler {

class Blackboard;
class DomainDatabase;

class ResultStore : public DomainBuilderInterface, public RuleIdStore {
 public:
  // Takes the blackboard's domain database (it must hold one: else
  // qor::FatalException "no domain database to build into"), reads the
  // option "update_lexicons" ("all", the default: every text-stream name;
  // "none": no name; otherwise names separated by ";"), and loads the
  // stored encoder, id tables, concept definitions and source files. The
  // concept definitions start empty when "update_lexicons" lists "on"
  // (lexicon_change_detector.h).
  //
  // A stored table that is JSON of another form throws qor::FatalException
  // "Cannot read stored table " + key, so that a damaged domain is not
  // numbered anew; text that is not JSON throws the JSON library's parse
  // error, a damaged encoder afst::serialization::FileFormatException.
  explicit ResultStore(Blackboard& blackboard);
  // The same over `tables`, read from the domain database before
  // (stored_tables.h), in place of the stored id tables and concept
  // definitions; a full build gives empty ones.
  ResultStore(Blackboard& blackboard, StoredTables tables);
  ~ResultStore() override;

  ResultStore(ResultStore const&) = delete;
  ResultStore& operator=(ResultStore const&) = delete;

  // ---- DomainBuilderInterface -------------------------------------------

  // Makes `path` the current source: its file index is the one it has in
  // this build, else the one the stored source files give its path under
  // "<hex index>_<file name>", else the highest index known plus 1 (0 for
  // the first source of fresh files). Lists its file id (without the last
  // "_") and its debug id in the source files unless they are there. The
  // keys registered until close count as the source's.
  void open(std::string const& path) override;
  // Deletes the rows of the current source's rules, then stores what the
  // source's statements hold (ast_apply.h). Store and builder errors pass
  // through.
  void collect(ast::node::Root const& root) override;
  // Ends the current source; `path` is not used.
  void close(std::string const& path) override;
  // Builds the lexicons when the build updates any input type
  // (build_lexicons). The concept definitions are those merged in this
  // build when it collected every source the side file lists, else the
  // stored ones. Registers the uris the definitions name
  // (add_concept_definition_to_capture_groups) and drops the keys no source
  // uses any more: with every source collected, each key that none
  // registered; otherwise the keys the collected sources registered before
  // and no longer do, unless another source's record or a definition uses
  // them (none when a record is missing). Then stores the encoder when this
  // build added a path to it or dropped one (else the stored one stays as
  // it is; without paths its row goes), the token ids, the concept
  // definitions, the concept and capture ids, and in the side file the
  // source files and the keys of each collected source.
  void finalize() override;

  // ---- RuleIdStore --------------------------------------------------------

  // Registers a token constraint and, when it constrains anything, its
  // encoder path (token_paths.h); returns its token id.
  std::uint64_t add_token(ast::node::RuleToken const& token) override;
  std::uint64_t add_concept(ast::node::RuleConcept const& concept_ref) override;
  // Registers the target's uri as a capture and as a concept; returns the
  // CONCEPT id.
  std::uint64_t add_capture(ast::node::RuleCapture const& capture) override;
  // The same for a bare uri; for one beginning with "zek::" registers
  // nothing and returns all bits set.
  std::uint64_t add_capture(std::string const& uri);
  // Counts `uri` among the current source's captures without registering
  // it: a lexicon this build does not rebuild still uses its uri.
  void note_capture(std::string const& uri);

  // Ids of keys registered before; a key never registered throws
  // qor::FatalException "unregistered id key: " + key.
  std::uint64_t get_id(ast::node::RuleToken const& token) const override;
  std::uint64_t get_id(ast::node::RuleConcept const& concept_ref) const override;
  std::uint64_t get_id(ast::node::RuleCapture const& capture) const override;

  // ---- Rules ----------------------------------------------------------------

  // Stores the rule row and the pre-filter row of `rule`, whose ids are
  // written in (rule_ids.h), and files its performance warnings. A rule
  // whose id was stored before in this build is dropped silently. Errors of
  // generation, of the builder and of the store pass through.
  void add_rule(ast::node::Rule& rule);
  // Deletes the rule and pre-filter rows of the current source's rules
  // (rule_row.h is_rule_row_of), each by its exact key.
  void drop_old_rules();

  // ---- Lexicons ----------------------------------------------------------

  // Collects one lexicon statement into the lexicon cache: warns about
  // costly pattern entries first; then, unless the compilation holds an
  // error or the build updates no input type, checks the attribute names,
  // and when its input type (the "input" attribute unquoted, lemma names as
  // their stem stream, "literal" without one) is updated, registers its uri
  // as a capture and stores each entry under "entities_" + type. The table's
  // attributes become the lexicon's, their values unquoted.
  void add_lexicon(ast::node::Lexicon const& lexicon);
  // Adds one entry to the cache of table `key` unless an entry with the same
  // text, uri, attribute list and `value` is there; `line` and `column` are
  // where it was written.
  void add_entity_to_cache(std::string const& key, std::string const& text,
                           ast::node::AssignCaptureGroup const& target, std::string const& value,
                           std::int32_t line, std::int32_t column);
  void store_entity(std::string const& key, std::string const& text,
                    ast::node::AssignCaptureGroup const& target, std::string const& value,
                    std::int32_t line, std::int32_t column);
  // Appends to `lexicon` one entry per line (both ends stripped of spaces
  // and control bytes up to 0x0D, empty lines kept; no value, line 1) of the
  // file each "file" attribute names, as a path or relative to the current
  // source's folder. A file found at neither place throws qor::Exception
  // "Could not find [<value>]". No build step calls it.
  void import_lexicon_file(ast::node::Lexicon& lexicon);

  LexiconCache const& lexicon_cache() const { return lexicon_cache_; }
  LexiconCache& lexicon_cache() { return lexicon_cache_; }

  // ---- Lexicon transducers (lexicon_build.h, lexicon_threads.h) ---------

  // Builds the lexicon table of every update type that names a text stream,
  // in the stream names' order: deletes its row "entities_" + type, then
  // builds it when the cache holds entries for it. Below 3 threads
  // (get_concurrency_number) the types are built one
  // after another, from 3 on as parallel tasks. Then "lexicon_info", the
  // stored counts with those of the built types set (a type without entries
  // loses its count) and "entries" their sum, is written when "entries" is
  // above 0 and deleted otherwise.
  //
  // A failing table prints a line on standard error (build_lexicon) and its
  // error leaves here once every task has ended; "lexicon_info" is then
  // left as it was.
  void build_lexicons();
  // The two modes of build_lexicons; they set the count of each built type
  // in `info` and recompute its "entries". Always true.
  bool build_lexicons_st(nlohmann::json& info);
  bool build_lexicons_mt(nlohmann::json& info);
  // Binds the calling thread's grammar context to `blackboard` while it
  // builds one table; an error prints "!!!! Internal Exception in
  // build_lexicon: " + type and a line feed on standard error and is thrown
  // on.
  std::uint64_t build_lexicon(Blackboard& blackboard, std::string const& type);
  // Builds the table "entities_" + type from its cache: the number of its
  // entries, 0 (and nothing stored) when the cache has none.
  std::uint64_t build_lexicon_no_exceptions(std::string const& type);

  std::shared_ptr<DomainDatabase> const& database() const { return database_; }

  // ---- Concept definitions ------------------------------------------------

  // Merges one "on" statement into the concept definitions, under each of
  // its comma-separated names (trimmed). A name with a space or of one byte
  // files an error and is still defined. A pair equal to one the name has
  // is dropped; a "scope" that differs from the name's throws qor::Exception
  // "The  'on <name> {scope= ...} statement has multiple different scope
  // definitions."; other pairs are appended. A second statement for a name
  // is logged at debug level (a warning without the side database).
  void add_concept_definition(ast::node::AnnotationDefinition const& definition);

  AttributeCollectionMap const& concept_definitions() const { return concept_definitions_; }

  void push_namespace(std::string const& name);
  void pop_namespace();
  // A new random chain id (36 characters, 8-4-4-4-12 lower-case hex), and
  // back to none.
  void set_group_id();
  void clear_group_id();

  // The domain file's name and time stamp, as the database has them.
  std::string const& filename() const;
  std::int64_t timestamp() const;

  // The lexicon input types this build collects and rebuilds ("lemma" names
  // given in "update_lexicons" as their stem types).
  std::set<std::string> const& update_types() const { return update_types_; }

 private:
  // Member order as the builder's design lists them.
  Blackboard& blackboard_;
  std::shared_ptr<DomainDatabase> database_;
  std::string group_id_;
  std::shared_ptr<afst::Builder> encoder_;
  // Whether this build added a token path to the encoder.
  bool encoder_grew_ = false;
  LexiconCache lexicon_cache_;
  Id2Info token_ids_;
  Id2Info concept_ids_;
  Id2Info rule_ids_;
  Id2Info capture_ids_;
  std::string file_id_;
  std::string current_file_;
  std::string debug_id_;
  std::vector<std::string> namespaces_;
  std::map<std::string, std::uint32_t> file_indexes_;
  StringStringMap source_files_;
  AttributeCollectionMap concept_definitions_;
  std::set<std::string> update_types_;
  // The thread count of the lexicon build; 4 until it starts.
  std::uint32_t threads_ = 4;
  // The ids the next new key of each table gets.
  std::uint64_t next_token_id_ = 1;
  std::uint64_t next_concept_id_ = 1;
  std::uint64_t next_capture_id_ = 1;
  // The stored definitions, unless the build defines its concepts anew.
  std::optional<AttributeCollectionMap> stored_definitions_;
  // The sources the side file lists, those collected in this build with the
  // keys each registered, and what the side file recorded for them before.
  std::set<std::string> listed_sources_;
  std::map<std::string, SourceUses> collected_uses_;
  std::map<std::string, std::optional<SourceUses>> recorded_uses_;
  // The keys registered while no source is open: those the concept
  // definitions name among them.
  SourceUses build_uses_;
  // Where registered keys are counted: the current source's or build_uses_.
  SourceUses* recording_ = &build_uses_;

  // The update types that name text streams, in the stream names' order.
  std::vector<std::string> lexicon_build_types() const;
  bool collected_every_source() const;
  // The keys that no source uses any more (finalize), out of the tables;
  // the ids of the tokens among them.
  std::set<std::uint64_t> drop_unused_keys(bool every_source);
  SourceUses unused_keys(bool every_source) const;
  // Stores the encoder without the paths of `dropped` tokens.
  void store_encoder(std::set<std::uint64_t> const& dropped);
  bool has_lexicon_entries(std::string const& type) const;
};

// Registers, for every concept definition in name order and each of its
// pairs, the uris the pair names (a text, a target's uri, each uri of a list
// of targets; a list of pairs names none) with `store.add_capture`, which
// skips "zek::" uris.
void add_concept_definition_to_capture_groups(ResultStore& store,
                                              AttributeCollectionMap const& definitions);

// A syntax-only consumer: every operation does nothing.
class DomainParserChecker : public DomainBuilderInterface {
 public:
  void open(std::string const& path) override;
  void collect(ast::node::Root const& root) override;
  void close(std::string const& path) override;
  void finalize() override;
};

// A new result store over the blackboard and the `tables` read before (see
// ResultStore's constructors).
std::shared_ptr<DomainBuilderInterface> get_visitor_builder(Blackboard& blackboard,
                                                            StoredTables tables);
// A new syntax-only consumer.
std::shared_ptr<DomainBuilderInterface> get_visitor_syntax(Blackboard& blackboard);

}  // namespace compiler
}  // namespace qor

#endif  // ZENTAK_COMPILER_BUILDER_RESULT_STORE_H_
