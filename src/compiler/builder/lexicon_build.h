// Building one lexicon table: the entries of one EntryCache become one
// transducer, stored under the table name ("entities_" + input type).
//
// Each entry is one path: its text as a formatted string on the input side
// (afst/text_input.h), then on the output side the canonical value byte by
// byte and "+" (when it has one), the target's uri, and "@" with the
// target's attributes as key=value joined by ";" (when it has some). The
// lookup reads the output "canonical+uri@k=v" back.
//
//   BuildLexiconContext context(store, "entities_literal", cache);
//   for (each entry) context.add_deterministic_entry(entry);   // end markers
//   if (!context.store_direct(store)) {   // the minimal network built directly
//     context.files.insert(union_bucket_ptr(bucket, context.table_name));  // per bucket
//     context.finalize(store);   // unites the buckets and stores the table
//   }
//
// Entries that would leave two paths with the same input get an end marker
// "[#end<hex>]", one more input symbol that the lookup matches only at the
// end of the text, so the union stays functional and determinises.

#ifndef ZENTAK_COMPILER_BUILDER_LEXICON_BUILD_H_
#define ZENTAK_COMPILER_BUILDER_LEXICON_BUILD_H_

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "afst/fst_fwd.h"
#include "format/entry_info.h"

namespace qor {
namespace afst {
class Builder;
}  // namespace afst

namespace compiler {

class ResultStore;

// The entries of one bucket, in the order of their cache.
using EntryRefs = std::vector<EntryInfo const*>;

// The state of building one table; used by one thread.
struct BuildLexiconContext {
  BuildLexiconContext(ResultStore& store, std::string table_name, EntryCache& cache);
  // Removes the bucket files not united yet: a build that failed leaves
  // none in the temporary folder.
  ~BuildLexiconContext();
  BuildLexiconContext(BuildLexiconContext const&) = delete;
  BuildLexiconContext& operator=(BuildLexiconContext const&) = delete;

  // The uniqueness step of one entry: strips the quotes of a raw entry from
  // its `text` and appends an end marker when needed. A plain text gets the
  // number of entries with the same final text before it (none for the
  // first). A pattern gets (number of entries in the table) + its rank among
  // the patterns, so no two patterns and no plain text share a marker. A
  // pattern that fully matches another entry of the same uri logs a warning
  // on component 0; one that does not compile files the compiler error
  // "regex error on '<pattern>: <message>" at the entry's line. A pattern
  // the builder refuses (a "[" left open, which would swallow the marker)
  // or holding "[]" (an empty symbol, which the symbol tables cannot hold)
  // throws std::runtime_error.
  void add_deterministic_entry(EntryInfo& entry);

  // Builds the table's network directly (lexicon_network.h) from every entry
  // of the cache and stores it under the table name with the cache's
  // attributes; false, with nothing stored, when the entries need the bucket
  // build. Errors of the entries' texts and of the store pass through.
  bool store_direct(ResultStore& store);

  // Reads and deletes the bucket files, unites their networks and stores
  // the result, determinised, minimised and epsilon-free, under the table
  // name with the cache's attributes. Builder and store errors pass through.
  void finalize(ResultStore& store);

  ResultStore& store;
  std::int32_t regex_count = 0;
  std::int32_t added_count = 0;
  std::string table_name;
  EntryCache& cache;
  // Paths of the bucket files not yet united.
  std::set<std::string> files;

 private:
  // Final text (quotes stripped, before any marker) to the number of plain
  // entries with that text passed so far.
  std::map<std::string, std::int32_t> text_counts_;
  // The cache's keys by the uri of their entry, each list in the cache's
  // order; made at the first pattern (the cache's keys do not change while
  // the table is built), so that a pattern is matched against the entries
  // of its own uri without a walk over the whole table.
  std::unordered_map<std::string, std::vector<std::string const*>> keys_by_uri_;
  bool keys_indexed_ = false;

  std::vector<std::string const*> const& keys_of_uri(std::string const& uri);
  void log_total() const;
  // Stores `network` under the table name with the cache's attributes, its
  // arcs in the canonical order (afst/canonical_arc_order.h) first: which
  // readings a crowded lookup keeps must not depend on the road that built
  // the network.
  void store_table(fst::StdVectorFst& network, ResultStore& store);
};

// Adds the path of one entry to `builder` as a rule of its own (see above).
// `table_name` is not used. Errors of the formatted string pass through.
void add_entry_to_builder(afst::Builder& builder, std::string const& text,
                          ast::node::AssignCaptureGroup const& target, std::string const& canonical,
                          std::string const& table_name);

// Finishes a bucket's builder: unites its networks, determinises the union
// and saves it as "tmp-zek-<uuid>.fsm" in the system's temporary folder.
// Returns the path, or empty text when the builder holds no network. A save
// that fails leaves no file.
// `table_name` is not used.
std::string create_intermediate_union_fsm(afst::Builder& builder, std::string const& table_name);

// The builder of one bucket: each added entry is determinised on its own,
// and the pending paths are united every 10,000 entries.
class BucketBuild {
 public:
  BucketBuild();
  ~BucketBuild();
  BucketBuild(BucketBuild const&) = delete;
  BucketBuild& operator=(BucketBuild const&) = delete;

  void add(EntryInfo const& entry);
  // create_intermediate_union_fsm of the bucket's builder.
  std::string finish(std::string const& table_name);

 private:
  std::unique_ptr<afst::Builder> builder_;
  std::uint64_t count_ = 0;
};

// The entry an element of a bucket sequence stands for; a sequence of
// another element type needs an overload of its own.
inline EntryInfo const& get_entry_info_union_bucket(EntryInfo const* entry) { return *entry; }

// Builds the entries of `bucket` into one bucket file; its path, or empty
// text for an empty bucket.
template <typename Sequence>
std::string union_bucket_base(Sequence const& bucket, std::string const& table_name) {
  BucketBuild build;
  for (auto const& element : bucket) build.add(get_entry_info_union_bucket(element));
  return build.finish(table_name);
}

std::string union_bucket_ptr(EntryRefs const& bucket, std::string const& table_name);

// "[#end" + `number` in lower-case hexadecimal + "]".
std::string end_marker(std::int64_t number);

}  // namespace compiler
}  // namespace qor

#endif  // ZENTAK_COMPILER_BUILDER_LEXICON_BUILD_H_
