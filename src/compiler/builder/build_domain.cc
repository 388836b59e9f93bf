#include "compiler/builder/build_domain.h"

#include <filesystem>
#include <iostream>
#include <limits>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <system_error>

#include "afst/afst_file.h"
#include "afst/regular_files_vfs.h"
#include "afst/store.h"
#include "compiler/builder/build_pass.h"
#include "compiler/builder/compile_lock.h"
#include "compiler/builder/file_guard.h"
#include "compiler/builder/zek_cache_files.h"
#include "compiler/frontend/blackboard.h"
#include "compiler/frontend/diagnostics.h"
#include "compiler/frontend/grammar_context.h"
#include "compiler/frontend/results.h"
#include "format/domain_file_keys.h"
#include "format/id_tables.h"
#include "format/table_rows.h"
#include "foundation/exception.h"
#include "foundation/input_pool.h"
#include "foundation/logging.h"
#include "foundation/options.h"

namespace qor {
namespace compiler {
namespace {

namespace fs = std::filesystem;
namespace store = afst::serialization;
namespace keys = domain_file;

constexpr char kDomains[] = "domains";
constexpr char kInputFiles[] = "input_files";
constexpr char kZekBase64[] = "zek_base64";
constexpr char kOutputFile[] = "output_file";
constexpr char kForce[] = "force";
constexpr char kIgnoreCodes[] = "ignore_codes";
constexpr char kDisablePluginCalls[] = "disable_plugin_calls";
constexpr char kRetry[] = "retry";
constexpr char kParseOnly[] = "parse_only";

// Binds a blackboard to the calling thread for one compilation and gives
// the thread its earlier one back afterwards.
class BoundBlackboard {
 public:
  explicit BoundBlackboard(std::shared_ptr<IOptions> const& options)
      : blackboard_(options), previous_(get_ctx().blackboard) {
    get_ctx().set_blackboard(&blackboard_);
  }
  ~BoundBlackboard() { get_ctx().set_blackboard(previous_); }

  BoundBlackboard(BoundBlackboard const&) = delete;
  BoundBlackboard& operator=(BoundBlackboard const&) = delete;

  Blackboard& blackboard() { return blackboard_; }

 private:
  Blackboard blackboard_;
  Blackboard* previous_;
};

template <typename Write>
void log(unsigned short level, Write&& write) {
  wlog::log(wlog::kCompiler, level, std::forward<Write>(write));
}

// The sources of a request, each file once. A file named twice (twice in the
// list, or in the list and the folder) would be collected twice, and
// collecting a source again drops the rules it stored the first time: the
// domain would lose them all.
class RequestSources {
 public:
  explicit RequestSources(InputPool& pool) : pool_(pool) {}

  RequestSources(RequestSources const&) = delete;
  RequestSources& operator=(RequestSources const&) = delete;

  void add(std::string const& path) {
    std::error_code error;
    fs::path const canonical = fs::canonical(path, error);
    // A file gone since it was found is left to the build pass to report.
    if (!seen_.insert(error ? path : canonical.string()).second) return;
    pool_.add_file(path);
  }

 private:
  InputPool& pool_;
  std::set<std::string> seen_;
};

// The ".zek" files directly in `folder`. The resource-fork files that some
// file systems leave beside copies ("._name") are no sources.
void add_folder_sources(fs::path const& folder, RequestSources& sources) {
  for (fs::directory_entry const& entry : fs::directory_iterator(folder)) {
    std::string const name = entry.path().filename().string();
    if (!fs::is_regular_file(entry.path()) || entry.path().extension() != ".zek") continue;
    if (name.rfind("._", 0) == 0) continue;
    sources.add(entry.path().string());
  }
}

// The first piece of `list` (split at ',', empty pieces dropped) that names
// no regular file, or empty when all do; those before it join the sources.
std::string add_listed_sources(std::string const& list, RequestSources& sources) {
  std::size_t begin = 0;
  while (begin <= list.size()) {
    std::size_t end = list.find(',', begin);
    if (end == std::string::npos) end = list.size();
    std::string const piece = list.substr(begin, end - begin);
    begin = end + 1;
    if (piece.empty()) continue;
    if (!fs::is_regular_file(piece)) return piece;
    sources.add(piece);
  }
  return "";
}

// An incremental build only parses the sources that changed since the last
// build, so it would keep the rules of a source that left the domain, and
// under the time rule of an earlier side file never parse a new source with
// an old time stamp. It is safe only when the target's side file lists
// exactly the sources of this build.
bool side_file_lists_sources(fs::path const& target, InputPool const& pool) {
  fs::path const side = target.string() + keys::kSideFileSuffix;
  std::error_code error;
  if (!fs::is_regular_file(side, error)) return false;
  std::set<std::string> listed;
  try {
    std::shared_ptr<sqlite3> const db = store::open_shared_db_read(side.string());
    for (auto const& row : store::get_object<StringStringMap>(db.get(), keys::kUniqId2FilenameMap)) {
      listed.insert(row.second);
    }
  } catch (std::exception const&) {
    return false;
  }
  std::set<std::string> sources;
  for (std::shared_ptr<IInputProvider> const& provider : pool.pending) {
    fs::path const canonical = fs::canonical(provider->get_id(), error);
    if (error) return false;
    sources.insert(canonical.string());
  }
  return listed == sources;
}

// The full build's pass writes fresh work files beside the target, which
// replace it only when the pass succeeds, so the previous domain survives a
// compile that fails or is killed at any point. A request that names no
// target has nothing to protect: the in-place guard keeps the error it
// always got.
std::unique_ptr<FileGuard> full_build_guard(fs::path const& target, CompileLock& lock) {
  if (target.empty()) return std::make_unique<OriginalFileGuard>(target);
  return std::make_unique<TempFileGuard>(target, TempFileGuard::kEmpty, &lock);
}

// A full build on `blackboard`, whose sources are gathered. A failure of the
// build machinery is filed as an application error; either way the target
// is replaced only by a complete build.
char const* full_build(Blackboard& blackboard, fs::path const& target, CompileLock& lock) {
  try {
    log(wlog::kDebug, [&](std::ostream& out) { out << "Full build:" << target; });
    std::unique_ptr<FileGuard> const guard = full_build_guard(target, lock);
    if (build_domain_file(blackboard, *guard, blackboard.inputs, -1, true)) {
      log(wlog::kInfo, [&](std::ostream& out) { out << "Output file:" << target; });
    }
  } catch (std::runtime_error const& error) {
    get_ctx().set_blackboard(&blackboard);
    application_error(error.what());
  }
  return results::to_string(blackboard);
}

// The full build that follows a failed incremental one starts from nothing
// the failed pass filled: a new blackboard over the request's options as
// they came (`request`) and the same sources, whose result says why the
// incremental build was given up. Only its complete build replaces the
// target; a failure of its machinery is thrown on as qor::Exception.
char const* fallback_build(Blackboard const& failed, std::string const& request,
                           fs::path const& target, CompileLock& lock, std::string const& reason) {
  BoundBlackboard bound(convert_string_to_api_options(request));
  Blackboard& blackboard = bound.blackboard();
  set_options(blackboard);
  blackboard.plugin_calls_disabled = failed.plugin_calls_disabled;
  for (std::shared_ptr<IInputProvider> const& source : failed.inputs.pending) {
    blackboard.inputs.add_file(source->get_id());
  }
  blackboard.output_file = failed.output_file;
  try {
    TempFileGuard guard(target, TempFileGuard::kEmpty, &lock);
    if (build_domain_file(blackboard, guard, blackboard.inputs, -1, true)) {
      log(wlog::kInfo, [&](std::ostream& out) { out << "Output file:" << target; });
    }
    // Filed once the pass, which starts from empty diagnostics, is done.
    get_ctx().set_blackboard(&blackboard);
    application_warning("Switching off incremental build :" + reason);
    return results::to_string(blackboard);
  } catch (std::runtime_error const& error) {
    log(wlog::kError, [&](std::ostream& out) { out << "(level 2)" << error.what(); });
    throw Exception(std::string(error.what()));
  }
}

char const* incremental_build(Blackboard& blackboard, std::string const& request,
                              fs::path const& target, CompileLock& lock) {
  log(wlog::kDebug, [&](std::ostream& out) { out << "Incremental build:" << target; });
  std::string reason;
  try {
    TempFileGuard guard(target, TempFileGuard::kCopyOfTarget, &lock);
    std::int64_t const timestamp = file_time_seconds(blackboard.output_file);
    log(wlog::kTrace, [&](std::ostream& out) {
      out << "timestamp:" << blackboard.output_file << " " << timestamp;
    });
    if (build_domain_file(blackboard, guard, blackboard.inputs, timestamp, false)) {
      log(wlog::kInfo, [&](std::ostream& out) { out << "Output file:" << target; });
    }
    return results::to_string(blackboard);
  } catch (FatalException const& error) {
    log(wlog::kError, [&](std::ostream& out) { out << error.what(); });
    throw;
  } catch (std::runtime_error const& error) {
    if (blackboard.options->get(kRetry, "") != "true") throw;
    reason = error.what();
  }
  log(wlog::kWarning, [&](std::ostream& out) { out << reason; });
  log(wlog::kWarning, [&](std::ostream& out) { out << "Switching off incremental build :"; });
  return fallback_build(blackboard, request, target, lock, reason);
}

}  // namespace

char const* build_domain(std::string const& options) {
  return build_domain_(convert_string_to_api_options(options));
}

char const* build_domain_(std::shared_ptr<IOptions> const& options) {
  BoundBlackboard bound(options);
  Blackboard& blackboard = bound.blackboard();
  set_options(blackboard);
  bool const force = options->get_bool(kForce, false);
  // A syntax check answers for the sources alone: whatever is at the
  // target's name, damaged or no file at all, it neither reads nor judges
  // it, and builds nothing to put there.
  bool const parse_only = options->get_bool(kParseOnly, false);
  blackboard.plugin_calls_disabled = options->get_bool(kDisablePluginCalls, false);

  if (!options->has(kDomains) && !options->has(kInputFiles) && !options->has(kZekBase64)) {
    application_error("No domain/input directory or input-files given.");
    return results::to_string(blackboard);
  }
  fs::path target;
  RequestSources sources(blackboard.inputs);
  if (options->has(kDomains)) {
    std::string const folder = options->get(kDomains);
    if (!fs::exists(folder)) {
      application_error("Domain directory or config file [" + folder + "] does not exists");
      return results::to_string(blackboard);
    }
    if (fs::is_directory(folder)) {
      target = fs::absolute(fs::path(folder) / "domain.dom");
      add_folder_sources(folder, sources);
    }
  }
  if (options->has(kInputFiles)) {
    std::string const missing = add_listed_sources(options->get(kInputFiles), sources);
    if (!missing.empty()) {
      application_error("Could not find input zek file:[" + missing + "]");
      return results::to_string(blackboard);
    }
  }
  if (options->has(kOutputFile)) {
    target = fs::absolute(options->get(kOutputFile));
  } else {
    options->add(kOutputFile, target.string());
  }

  if (target.filename().string().size() > kMaxTargetNameBytes) {
    application_error("Domain file name too long (" +
                      std::to_string(target.filename().string().size()) + " bytes, at most " +
                      std::to_string(kMaxTargetNameBytes) + "): " + target.string());
    return results::to_string(blackboard);
  }
  // With nothing to build nothing is written: not even a folder named as a
  // domain by mistake ("." or "/") gains a domain file.
  if (blackboard.inputs.pending.empty() && !options->has(kZekBase64)) {
    application_error("No zek files to compile or data to compile.");
    return results::to_string(blackboard);
  }
  // The request as it came, for a build that has to start over.
  std::string const request = options->str();

  // From here on no other compile of the target, in this process or
  // another, reads or writes it or its work files.
  CompileLock lock(target);
  if (!lock.error().empty()) {
    application_error(lock.error());
    return results::to_string(blackboard);
  }
  if (!target.empty()) {
    // SQLite opens a journal it finds beside a store; a FIFO or the like at
    // such a name of the target or its side file makes every later read of
    // them fail (it is never opened), so a build that reads them is refused
    // up front; a syntax check reads neither.
    for (fs::path const& built : {target, fs::path(target.string() + keys::kSideFileSuffix)}) {
      std::string const special = store::special_companion_file(built.string());
      if (!special.empty() && !parse_only) {
        application_error("Can't open database " + built.string() + ":" + special +
                          " is not a regular file");
        return results::to_string(blackboard);
      }
    }
    remove_abandoned_work_files(target);
  }

  ZekCachFiles temporary_sources;
  // A full build starts from nothing of the target.
  bool full = force || parse_only;
  if (options->has(kZekBase64)) {
    // A full build; the target stays until its result replaces it.
    blackboard.inputs.add_file(temporary_sources.add_base64(options->get(kZekBase64)));
    full = true;
  }
  if (parse_only) {
    log(wlog::kDebug, [&](std::ostream& out) { out << "syntax check only :" << target; });
  } else if (!fs::exists(target)) {
    log(wlog::kDebug, [&](std::ostream& out) { out << "output file does not exists :" << target; });
    full = true;
  } else if (!full && side_file_outdated(target)) {
    log(wlog::kDebug, [&](std::ostream& out) {
      out << "the side file may be older than the domain :" << target;
    });
    full = true;
  } else if (!full && !side_file_lists_sources(target, blackboard.inputs)) {
    log(wlog::kDebug,
        [&](std::ostream& out) { out << "the sources differ from the last build's :" << target; });
    full = true;
  }
  blackboard.output_file = target.string();
  if (full) return full_build(blackboard, target, lock);
  return incremental_build(blackboard, request, target, lock);
}

void set_options(Blackboard& blackboard) { set_error_code(blackboard); }

void set_error_code(Blackboard& blackboard) {
  blackboard.code_mask = std::numeric_limits<std::uint64_t>::max();
  IOptions const* const options = blackboard.options.get();
  if (options == nullptr || !options->has(kIgnoreCodes)) return;
  std::string const text = options->get(kIgnoreCodes, "0");
  bool const hex = text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  long long codes = 0;
  try {
    codes = hex ? std::stoll(text.substr(2), nullptr, 16) : std::stoll(text);
  } catch (std::invalid_argument const& error) {
    std::cerr << error.what() << "cannot convert error-code " << text << '\n';
    return;
  }
  blackboard.code_mask = ~static_cast<std::uint64_t>(codes);
}

std::uint64_t add_error_code(Blackboard const& blackboard, char const* key, std::uint64_t code) {
  bool const on = blackboard.options == nullptr || blackboard.options->get_bool(key, true);
  return on ? 0 : code;
}

}  // namespace compiler
}  // namespace qor
