#include "compiler/builder/lexicon_build.h"

#include <exception>
#include <filesystem>
#include <iostream>
#include <ostream>
#include <sstream>
#include <stdexcept>

#include "afst/builder.h"
#include "afst/canonical_arc_order.h"
#include "afst/fsm_store.h"
#include "afst/text_input.h"
#include "compiler/builder/domain_database.h"
#include "compiler/builder/lexicon_network.h"
#include "compiler/builder/lexicon_threads.h"
#include "compiler/builder/result_store.h"
#include "compiler/frontend/diagnostics.h"
#include "compiler/frontend/grammar_context.h"
#include "compiler/frontend/raw_lexicon_entry.h"
#include "compiler/passes/wildcards.h"
#include "foundation/attribute_string.h"
#include "foundation/logging.h"
#include "foundation/regex.h"
#include "foundation/string_utils.h"
#include "foundation/temp_files.h"

namespace qor {
namespace compiler {
namespace {

// Some messages of the lexicon build go to the loggers of component 0 only.
constexpr unsigned short kLexiconLog = 0;

// How often a bucket unites its pending entry networks.
constexpr std::uint64_t kUnionInterval = 10000;

// The wildcard text as a regular expression: the character-class brackets
// "[:#" and "#:]" of the formatted strings become plain brackets.
std::string wildcard_pattern(std::string const& text) {
  std::string pattern = text;
  string::replace_all(pattern, "[:#", "[");
  string::replace_all(pattern, "#:]", "]");
  return pattern;
}

// Unites the children of the builder's first root, when there are several,
// into the first. applyUnion marks the end state of the current network
// final; a fresh empty member takes that mark, so that no state of a network
// read from a file or determinised becomes final by its number.
void unite_children(afst::Builder& builder) {
  if (builder.roots.front()->children.size() < 2) return;
  builder.open_rule();
  builder.applyUnion(0);
}

// Whether the formatted string `text` holds "[]", which would push the
// empty text as a symbol. The symbol tables cannot hold it: the labels
// after it would lose their texts, and the stored table could not be
// loaded.
bool has_empty_brackets(std::string const& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\') {
      ++i;  // the escaped byte; bytes of a longer character are no bracket
    } else if (text[i] == '[') {
      std::size_t const close = text.find(']', i + 1);
      if (close == i + 1) return true;
      if (close == std::string::npos) return false;
      i = close;
    }
  }
  return false;
}

// Throws what the builder throws for `text` as a formatted string ("missing
// braket ]", "missing } braket]"), and refuses empty brackets.
void refuse_malformed_pattern(std::string const& text) {
  afst::Builder scratch;
  scratch.open_rule();
  afst::add_formatted_string(&scratch, text);
  if (has_empty_brackets(text)) {
    throw std::runtime_error("empty brackets [] in the lexicon entry " + text);
  }
}

// Binds the calling thread's grammar context to a blackboard while it lives,
// so that diagnostics filed by the thread reach the build's sinks.
class BoundGrammarContext {
 public:
  explicit BoundGrammarContext(Blackboard& blackboard) : previous_(get_ctx().blackboard) {
    get_ctx().set_blackboard(&blackboard);
  }
  ~BoundGrammarContext() { get_ctx().set_blackboard(previous_); }
  BoundGrammarContext(BoundGrammarContext const&) = delete;
  BoundGrammarContext& operator=(BoundGrammarContext const&) = delete;

 private:
  Blackboard* const previous_;
};

}  // namespace

std::string end_marker(std::int64_t number) {
  std::ostringstream marker;
  marker << "[#end" << std::hex << number << "]";
  return marker.str();
}

BuildLexiconContext::BuildLexiconContext(ResultStore& store, std::string table_name,
                                         EntryCache& cache)
    : store(store), table_name(std::move(table_name)), cache(cache) {}

BuildLexiconContext::~BuildLexiconContext() {
  for (std::string const& path : files) remove_temp_file(path);
}

void BuildLexiconContext::add_deterministic_entry(EntryInfo& entry) {
  if (is_raw_lexicon_entry(entry.text)) strip_raw_lexicon_entry(entry.text);
  if (!has_wildcards(entry.text.c_str(), entry.text.size())) {
    // Counted by the final text, so that a raw """x""" and a plain x, whose
    // keys differ, still get different markers.
    std::int32_t const before = text_counts_[entry.text]++;
    if (before > 0) entry.text += end_marker(before);
    ++added_count;
    return;
  }

  // Refused here, before the marker is appended: a "[" left open would
  // take the marker's "]" and the marker would be lost in its symbol.
  refuse_malformed_pattern(entry.text);
  std::int32_t const rank = ++regex_count;
  std::string const pattern = wildcard_pattern(entry.text);
  try {
    Regex const regex = zek_regex(pattern);
    for (std::string const* key : keys_of_uri(entry.target.uri())) {
      if (*key == entry.text || !regex.regex_match(*key)) continue;
      wlog::log(kLexiconLog, wlog::kWarning, [&](std::ostream& out) {
        out << "Overlapping matches found in lexicons ! `" << *key << "=" << entry.target.uri()
            << "` And `" << entry.text << "=" << entry.target.uri() << "`";
      });
    }
  } catch (std::exception const& error) {
    compiler_error("regex error on '" + pattern + ": " + error.what(), entry.line, entry.column,
                   "", 0);
  }
  // Beyond every plain marker (fewer than the entries) and one per pattern.
  entry.text += end_marker(static_cast<std::int64_t>(cache.entries.size()) + rank);
  ++added_count;
}

std::vector<std::string const*> const& BuildLexiconContext::keys_of_uri(std::string const& uri) {
  if (!keys_indexed_) {
    for (auto const& [key, other] : cache.entries) {
      keys_by_uri_[other.target.uri()].push_back(&key);
    }
    keys_indexed_ = true;
  }
  static std::vector<std::string const*> const kNone;
  auto const found = keys_by_uri_.find(uri);
  return found == keys_by_uri_.end() ? kNone : found->second;
}

void BuildLexiconContext::log_total() const {
  wlog::log(kLexiconLog, wlog::kInfo, [&](std::ostream& out) {
    out << "Total " << table_name << " " << added_count << " entries ...";
  });
}

bool BuildLexiconContext::store_direct(ResultStore& result_store) {
  LexiconNetwork direct;
  for (auto const& entry : cache.entries) {
    if (!direct.add(entry.second)) return false;
  }
  std::shared_ptr<fst::StdVectorFst> const network = direct.finish();
  if (!network) return false;
  log_total();
  store_table(*network, result_store);
  return true;
}

void BuildLexiconContext::store_table(fst::StdVectorFst& network, ResultStore& result_store) {
  afst::sort_arcs_canonically(&network);
  std::ostringstream attributes;
  attributes << cache.attributes;
  afst::serialization::store_fsm(network, result_store.database()->db, table_name,
                                 attributes.str());
}

void BuildLexiconContext::finalize(ResultStore& result_store) {
  auto builder = std::make_shared<afst::Builder>();
  for (std::string const& path : files) {
    builder->read(path);
    remove_temp_file(path);
  }
  unite_children(*builder);
  log_total();
  store_table(*builder->build(true), result_store);
  files.clear();
}

void add_entry_to_builder(afst::Builder& builder, std::string const& text,
                          ast::node::AssignCaptureGroup const& target, std::string const& canonical,
                          std::string const& /*table_name*/) {
  std::string const eps = "eps";
  builder.open_rule();
  builder.open_group();
  afst::add_formatted_string(&builder, text);
  builder.close_group("");
  if (!canonical.empty()) {
    builder.open_group();
    for (char const byte : canonical) builder.pushArc(eps, std::string(1, byte));
    builder.pushArc(eps, "+");
    builder.close_group("");
  }
  // The empty uri adds nothing to the output; as a symbol it could not be
  // kept, because the symbol tables take no empty text.
  if (!target.uri().empty()) builder.pushArc(eps, target.uri());
  if (!target.attributes().empty()) {
    std::ostringstream attributes;
    attributes << "@" << target.attributes();
    builder.pushArc(eps, attributes.str());
  }
  builder.close_rule();
}

std::string create_intermediate_union_fsm(afst::Builder& builder,
                                          std::string const& /*table_name*/) {
  if (builder.roots.front()->children.empty()) return "";
  unite_children(builder);
  std::string const path =
      (std::filesystem::temp_directory_path() / generate_uniq_name("tmp-zek-", ".fsm")).string();
  builder.build(false);
  try {
    builder.save(path);
  } catch (...) {
    remove_temp_file(path);  // what a failed write left
    throw;
  }
  builder.clear();
  return path;
}

BucketBuild::BucketBuild() : builder_(std::make_unique<afst::Builder>()) {}

BucketBuild::~BucketBuild() = default;

void BucketBuild::add(EntryInfo const& entry) {
  add_entry_to_builder(*builder_, entry.text, entry.target, entry.canonical, "");
  builder_->build(false);
  if (++count_ % kUnionInterval == 0) unite_children(*builder_);
}

std::string BucketBuild::finish(std::string const& table_name) {
  return create_intermediate_union_fsm(*builder_, table_name);
}

std::string union_bucket_ptr(EntryRefs const& bucket, std::string const& table_name) {
  return union_bucket_base(bucket, table_name);
}

std::uint64_t ResultStore::build_lexicon_no_exceptions(std::string const& type) {
  std::string const table = make_lexicon_table_name(type);
  auto const found = lexicon_cache_.find(table);
  if (found == lexicon_cache_.end() || found->second.entries.empty()) return 0;
  EntryCache& cache = found->second;
  wlog::log(kLexiconLog, wlog::kDebug,
            [&](std::ostream& out) { out << "-- build_lexicon:" << table; });

  BuildLexiconContext context(*this, table, cache);
  // C++17 lets no lambda capture a structured binding: the log's lambda
  // names what it captures.
  for (auto& [key, entry] : cache.entries) {
    if (entry.added) continue;
    wlog::log(wlog::kCompiler, wlog::kDebug, [&, &key = key, &entry = entry](std::ostream& out) {
      out << "-- DBG_INFO:{\"literal\":" << key << ",\"uri\":\"" << entry.target.uri()
          << "\",\"input_type\":\"" << table << "\"}\n";
    });
    context.add_deterministic_entry(entry);
    entry.added = true;
  }
  if (context.added_count != 0 && !context.store_direct(*this)) {
    build_lexicon_buckets(context, static_cast<std::int32_t>(threads_));
    context.finalize(*this);
  }
  return static_cast<std::uint64_t>(context.added_count);
}

std::uint64_t ResultStore::build_lexicon(Blackboard& blackboard, std::string const& type) {
  BoundGrammarContext const bound(blackboard);
  try {
    return build_lexicon_no_exceptions(type);
  } catch (...) {
    std::cerr << "!!!! Internal Exception in build_lexicon: " << type << "\n";
    throw;
  }
}

}  // namespace compiler
}  // namespace qor
