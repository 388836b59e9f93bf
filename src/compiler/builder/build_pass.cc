#include "compiler/builder/build_pass.h"

#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <sqlite3.h>
#include <utf8.h>

#include "afst/afst_file.h"
#include "afst/store.h"
#include "compiler/builder/domain_database.h"
#include "compiler/builder/file_guard.h"
#include "compiler/builder/lexicon_change_detector.h"
#include "compiler/builder/result_store.h"
#include "compiler/builder/source_uses.h"
#include "compiler/builder/stored_tables.h"
#include "compiler/builder/text_hash.h"
#include "compiler/frontend/blackboard.h"
#include "compiler/frontend/diagnostics.h"
#include "compiler/frontend/grammar_context.h"
#include "compiler/frontend/parse_entry.h"
#include "compiler/frontend/results.h"
#include "compiler/frontend/source_position.h"
#include "compiler/frontend/written_source.h"
#include "compiler/passes/define_variables.h"
#include "compiler/passes/input_stream.h"
#include "compiler/passes/rule_tests.h"
#include "compiler/passes/stem_analytics.h"
#include "format/domain_file_keys.h"
#include "foundation/file.h"
#include "foundation/input_pool.h"
#include "foundation/logging.h"
#include "foundation/options.h"

namespace qor {
namespace compiler {
namespace {

namespace fs = std::filesystem;

bool option_bool(Blackboard const& blackboard, char const* key) {
  return blackboard.options != nullptr && blackboard.options->get_bool(key, false);
}

void debug(char const* text) {
  wlog::log(wlog::kCompiler, wlog::kDebug, [&](std::ostream& out) { out << text; });
}

bool syntax_errors() {
  if (!results::has_errors()) return false;
  debug("Error's in syntax ...");
  return true;
}

// The hash of the define variables, names and resolved values in name
// order, in decimal.
std::string variables_hash(Blackboard const& blackboard) {
  std::string text;
  for (auto const& [name, definition] : blackboard.variables) {
    text += name;
    text += '\x1f';
    text += definition.value;
    text += '\x1e';
  }
  return std::to_string(text_hash(text));
}

// Whether the side file `side` was written with other define variables
// than `blackboard` holds (or cannot be read, or is null). References are substituted
// into the source text, so a changed variable changes the sources that use
// it without touching their time stamps.
bool variables_changed(Blackboard const& blackboard, sqlite3* side) {
  if (side == nullptr) return true;
  std::string stored = std::to_string(text_hash(""));
  try {
    if (afst::serialization::has_binary_data(side, domain_file::kUniqDefineHash)) {
      std::vector<char> const data =
          afst::serialization::get_binary_data(side, domain_file::kUniqDefineHash).second;
      stored.assign(data.begin(), data.end());
    }
  } catch (std::exception const&) {
    return true;
  }
  return stored != variables_hash(blackboard);
}

// The side file at `side` opened to be read; null when it cannot be.
std::shared_ptr<sqlite3> open_side_file(fs::path const& side) {
  try {
    return afst::serialization::open_shared_db_read(side.string());
  } catch (std::exception const&) {
    return nullptr;
  }
}

void store_variables_hash(Blackboard const& blackboard) {
  std::string const hash = variables_hash(blackboard);
  afst::serialization::store_binary_data(blackboard.domain_database->db_inc.get(),
                                         domain_file::kUniqDefineHash, "", hash.data(),
                                         hash.size());
}

// The canonical paths that `versions` holds, those of the sources that
// exist.
std::vector<std::string> paths_of(SourceVersions const& versions) {
  std::vector<std::string> paths;
  paths.reserve(versions.size());
  for (auto const& entry : versions) paths.push_back(entry.first);
  return paths;
}

// The work copy of the target, opened to be read: it is this pass's own
// file (the target is never opened), and a connection that may write
// removes the journal files it made when it closes.
std::shared_ptr<sqlite3> open_work_copy(fs::path const& work) {
  return afst::serialization::open_shared_db(work.c_str(),
                                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW);
}

// Parses the sources of `pool` not older than the visitor's timestamp, hands
// each to `consumer` and keeps it in the visitor; stops at the first source
// that does not resolve or parse.
void parse_sources(SourceVisitor& visitor, InputPool& pool,
                   std::shared_ptr<DomainBuilderInterface> const& consumer,
                   std::string const& tag, unsigned short level) {
  Blackboard& blackboard = visitor.blackboard();
  for (std::shared_ptr<IInputProvider> const& provider : pool.pending) {
    std::string const& name = provider->get_id();
    std::string const canonical = fs::canonical(name).string();
    blackboard.set_source_filename(canonical);
    get_ctx().set_blackboard(&blackboard);
    std::int64_t const stamp = file_time_seconds(name);
    wlog::log(wlog::kCompiler, level, [&](std::ostream& out) { out << tag << ": " << canonical; });
    if (!visitor.parses(canonical, stamp)) {
      wlog::log(wlog::kCompiler, wlog::kTrace, [&](std::ostream& out) {
        out << "  -- Skipping time stemps [" << canonical << "] file ts:" << stamp
            << " < domain ts: " << visitor.timestamp();
      });
      continue;
    }
    std::string text = provider->get_data();
    std::optional<WrittenSource> written;
    if (!substitute_variables(text, blackboard.variables, &written)) return;
    SourceParseResult parsed;
    try {
      parsed = parse_zentak_source(blackboard, text, canonical, blackboard.options,
                                   written ? &*written : nullptr);
    } catch (utf8::not_enough_room const&) {
      compiler_error(std::string("Invalid utf8 zek file, (parser) ") + "Not enough space", -1, 0,
                     "", 0);
      continue;
    }
    if (!parsed.ok) return;
    wlog::log(wlog::kCompiler, wlog::kTrace,
              [&](std::ostream& out) { out << tag << " ok: [" << canonical << "]"; });
    consumer->open(canonical);
    consumer->collect(parsed.root);
    consumer->close(canonical);
    visitor.keep(canonical, ASTRootDescrption{provider, std::move(parsed.root)});
  }
}

void parse_sources(SourceVisitor& visitor, InputPool& pool,
                   std::shared_ptr<DomainBuilderInterface> const& consumer,
                   std::string const& tag) {
  parse_sources(visitor, pool, consumer, tag, wlog::kInfo);
}

// The lexicon-change walk. Null when nothing changed; else the visitor of
// the full re-parse that the changes call for.
std::shared_ptr<SourceVisitor> detect_lexicon_changes(
    Blackboard& blackboard, InputPool& pool, SourceVisitor& visitor,
    std::shared_ptr<LexiconChangeDetector> const& detector) {
  visitor.visit_ast(detector, "Detect lexicon changes", false, false);
  std::vector<std::string> const& changed = detector->changed_types();
  if (changed.empty()) {
    blackboard.options->add("update_lexicons", "none");
    debug("No need to rebuild lexicon no changes detected !");
    return nullptr;
  }
  debug("Full rebuild lexicon changes detected !");
  std::string joined;
  for (std::string const& type : changed) {
    wlog::log(wlog::kCompiler, wlog::kTrace,
              [&](std::ostream& out) { out << "detected changes in !" << type; });
    if (!joined.empty()) joined += ';';
    joined += type;
  }
  blackboard.options->add("update_lexicons", joined);
  auto reparsed = std::make_shared<SourceVisitor>(blackboard, -1);
  parse_sources(*reparsed, pool, get_visitor_syntax(blackboard), "Parse", wlog::kDebug);
  return reparsed;
}

// Hands each source to the result store and then to the lexicon change
// detector. A forced build rebuilds every lexicon, whatever changed, yet
// records their hashes as any build does, or the next compile would find
// every lexicon changed; it takes them on its one walk over the sources,
// from the trees the store is handed.
class StoreRecordingLexicons : public DomainBuilderInterface {
 public:
  StoreRecordingLexicons(std::shared_ptr<DomainBuilderInterface> store,
                         std::shared_ptr<LexiconChangeDetector> detector)
      : store_(std::move(store)), detector_(std::move(detector)) {}

  void open(std::string const& path) override {
    store_->open(path);
    detector_->open(path);
  }
  void collect(ast::node::Root const& root) override {
    detector_->collect(root);
    store_->collect(root);
  }
  void close(std::string const& path) override {
    store_->close(path);
    detector_->close(path);
  }
  // The build pass finalizes each of them itself.
  void finalize() override {}

 private:
  std::shared_ptr<DomainBuilderInterface> const store_;
  std::shared_ptr<LexiconChangeDetector> const detector_;
};

}  // namespace

std::int64_t SourceVisitor::visit_ast(std::shared_ptr<DomainBuilderInterface> const& consumer,
                                      std::string const& tag, bool loud, bool analytics) {
  Blackboard& blackboard = *blackboard_;
  for (ASTRootDescrption& source : sources_) {
    blackboard.set_source_filename(fs::canonical(source.input->get_id()).string());
    std::string const& name = blackboard.source_filename();
    wlog::log(wlog::kCompiler, loud ? wlog::kInfo : wlog::kTrace,
              [&](std::ostream& out) { out << tag << " [" << name << "]"; });
    consumer->open(name);
    input_stream::visit(blackboard, source.root);
    if (analytics) analytics::visit(blackboard, source.root);
    input_stream::apply(blackboard, source.root);
    consumer->collect(source.root);
    consumer->close(name);
  }
  return static_cast<std::int64_t>(sources_.size());
}

SourceVersions SourceVisitor::vouched(SourceVersions const& found) const {
  SourceVersions vouched;
  for (auto const& [canonical, version] : found) {
    if (parsed_.count(canonical) != 0 || changes_.recorded_unchanged(canonical)) {
      vouched.emplace(canonical, version);
    }
  }
  return vouched;
}

void check_sources(Blackboard& blackboard, InputPool const& pool) {
  get_ctx().set_blackboard(&blackboard);
  for (std::shared_ptr<IInputProvider> const& provider : pool.pending) {
    blackboard.set_source_filename(provider->get_id());
    std::string const text = file::load(provider->get_id().c_str());
    auto const invalid = utf8::find_invalid(text.begin(), text.end());
    if (invalid != text.end()) {
      auto const [line, column] = text_location(text, invalid);
      compiler_error("Invalid utf8 character in zek file, ", line, column, provider->get_id(), 0);
      return;
    }
  }
}

namespace {

bool run_build_pass(Blackboard& blackboard, FileGuard& guard, InputPool& pool,
                    std::int64_t timestamp, bool full) {
  // However the pass ends, its database is closed before the guard saves or
  // removes the work files (and lets their locks go).
  struct DatabaseRelease {
    Blackboard& blackboard;
    ~DatabaseRelease() { blackboard.domain_database.reset(); }
  } const release{blackboard};
  fs::path const work = guard.copy_to_work_on();
  // An incremental pass extends the tables of its copy of the target, which
  // must hold a whole domain.
  StoredTables stored;
  if (!full) stored = read_whole_domain_tables(open_work_copy(work), guard.dom());
  // Taken before the sources are read: one replaced while the pass runs is
  // seen by the next.
  SourceVersions const versions = versions_of(pool);
  check_sources(blackboard, pool);
  if (results::has_errors()) return false;
  collect_variables(blackboard, pool, blackboard.variables);
  if (results::has_errors()) return false;
  SourceChanges changes;
  if (!full && timestamp >= 0) {
    fs::path const& side = guard.copy_inc_to_work_on();
    std::shared_ptr<sqlite3> const side_db = open_side_file(side);
    if (variables_changed(blackboard, side_db.get())) {
      debug("Define variables changed: every source is parsed again");
      timestamp = -1;
    } else if (!source_uses_recorded(side_db.get(), paths_of(versions))) {
      // Without them the build cannot tell what the sources it skips still
      // use, and would keep whatever a changed source no longer does.
      debug("The keys of a source are not recorded: every source is parsed again");
      timestamp = -1;
    } else {
      changes = SourceChanges(versions, side.string());
    }
  }
  blackboard.domain_file = fs::absolute(work).string();
  blackboard.error_info->reset();
  bool const parse_only = option_bool(blackboard, "parse_only");
  bool const force = option_bool(blackboard, "force");

  auto visitor = std::make_shared<SourceVisitor>(blackboard, timestamp, std::move(changes));
  debug("Checking syntax ...");
  parse_sources(*visitor, pool, get_visitor_syntax(blackboard), "Compiling");
  if (syntax_errors()) return false;

  blackboard.domain_database.reset();
  blackboard.domain_database =
      std::make_shared<DomainDatabase>(&blackboard, blackboard.domain_file, timestamp, full);
  std::shared_ptr<LexiconChangeDetector> detector =
      get_visitor_detect_incremental_changes(blackboard);
  if (!force) {
    if (auto reparsed = detect_lexicon_changes(blackboard, pool, *visitor, detector)) {
      visitor = std::move(reparsed);
      if (syntax_errors()) return false;
    }
  }

  std::int64_t walked = 0;
  bool recorded = false;
  if (!parse_only) {
    get_ctx().set_blackboard(&blackboard);
    std::shared_ptr<DomainBuilderInterface> const store =
        get_visitor_builder(blackboard, std::move(stored));
    walked = visitor->visit_ast(
        force ? std::make_shared<StoreRecordingLexicons>(store, detector) : store, "Build", false,
        true);
    // The store holds what it needs of the sources; their syntax trees,
    // as large as the lexicons they list, go before the lexicons are built.
    visitor->sources().clear();
    if (results::has_errors()) return false;
    if (walked == 0) {
      debug("Nothing to update");
    } else {
      store->finalize();
      detector->finalize();
      store_variables_hash(blackboard);
    }
    // A pass that built nothing over a side file without versions left the
    // sources to their times; unrecorded, they would keep to them, and a
    // rewrite that keeps a source's time would never be built. Its record
    // vouches for none of them, so the next pass parses them all.
    if (walked != 0 || visitor->goes_by_time()) {
      record_versions(blackboard.domain_database->db_inc.get(), visitor->vouched(versions));
      recorded = true;
    }
    if (results::has_errors()) return false;
  }
  // The saved domain must not carry the open database's busy row.
  detector.reset();
  blackboard.domain_database.reset();
  // A full pass gives its domain even when it built nothing (no sources),
  // as a pass that wrote the target in place did. A syntax check
  // ("parse_only") builds nothing to give: it makes no domain file where
  // there was none and leaves the one there as it was.
  if (!parse_only && (full || recorded) && fs::exists(work)) guard.save();
  if (!fs::exists(guard.dom())) return false;
  return run_unit_test_if_requested(blackboard, guard, pool);
}

}  // namespace

bool build_domain_file(Blackboard& blackboard, FileGuard& guard, InputPool& pool,
                       std::int64_t timestamp, bool full) {
  try {
    return run_build_pass(blackboard, guard, pool, timestamp, full);
  } catch (...) {
    guard.rethrow_naming_targets();
  }
}

bool can_execute_unit_test(Blackboard const& blackboard) {
  return option_bool(blackboard, "unit_test");
}

bool run_unit_test_if_requested(Blackboard& blackboard, FileGuard& guard, InputPool& pool) {
  if (!can_execute_unit_test(blackboard)) return true;
  blackboard.domain_file = blackboard.output_file;
  std::int64_t const timestamp =
      option_bool(blackboard, "force") ? -1 : file_time_seconds(guard.dom().string());
  SourceVisitor visitor(blackboard, timestamp);
  parse_sources(visitor, pool, get_visitor_syntax(blackboard), "Syntax");
  if (syntax_errors()) return false;
  unitest_module(blackboard, pool, visitor);
  return !results::has_errors();
}

void unitest_module(Blackboard& blackboard, InputPool& pool, SourceVisitor& /*visitor*/) {
  if (!can_execute_unit_test(blackboard)) return;
  std::shared_ptr<DomainBuilderInterface> const runner = get_visitor_statement_decorator(blackboard);
  SourceVisitor all(blackboard, -1);
  parse_sources(all, pool, runner, "test");
  runner->finalize();
}

void unitest_module(Blackboard& blackboard, InputPool& pool) {
  blackboard.domain_file = blackboard.options->get("output_file", "");
  SourceVisitor unused(blackboard, -1);
  unitest_module(blackboard, pool, unused);
}

bool detect_changes(std::string const& domain, InputPool const& pool) {
  std::int64_t const domain_timestamp = file_time_seconds(domain);
  for (std::shared_ptr<IInputProvider> const& provider : pool.pending) {
    std::int64_t const stamp = file_time_seconds(provider->get_id());
    wlog::log(wlog::kCompiler, wlog::kDebug, [&](std::ostream& out) {
      out << " check:" << provider->get_id() << ":" << stamp;
    });
    if (stamp >= 0 && domain_timestamp <= stamp) return true;
  }
  return false;
}

std::pair<std::string, std::string> make_attribute_value(std::string const& text) {
  return {"__json__", text};
}

}  // namespace compiler
}  // namespace qor
