/*
 * Fills in the installation-root and resource-folder options, trying in turn the environment, the
 * location of the loaded library and the location of the running program, then checks that every
 * resulting path exists. find_root and find_dapset only add options; fill_in_sdk_paths decides
 * when they run and throws on the first path that is missing. The remaining functions are path
 * utilities: canonicalizing lists, naming a ".language" file relative to a folder, finding a
 * domain by name, and locating the library and the program through the dynamic loader and
 * /proc/self/exe.
 */
#include "domain/sdk_paths.h"

#include <dlfcn.h>
#include <link.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sstream>

#include "foundation/dynamic_loader_lock.h"
#include "foundation/exception.h"
#include "foundation/logging.h"
#include "foundation/options.h"
#include "foundation/split_join.h"

namespace qor {
namespace {

namespace fs = std::filesystem;

// Exists as any kind of entry; a status that cannot be determined counts as
// missing.
bool present(fs::path const& path) {
  // The error-code overload turns permission and similar errors into false instead of an
  // exception.
  std::error_code ignored;
  return fs::exists(path, ignored);
}

void log_trace(std::string const& text) {
  wlog::log(wlog::kRuntime, wlog::kTrace, [&](std::ostream& out) { out << text; });
}

// The message reads "<what> [<path>]".
[[noreturn]] void throw_path_error(char const* what, std::string const& path) {
  std::ostringstream message;
  message << what << " [" << path << "]";
  throw Exception(message);
}

// The root from the environment or the library's location, when either
// gives one.
void find_root(std::shared_ptr<IOptions> const& options) {
  log_trace("No root_path option, looking for ZENTAK_ROOT ... ");
  // A set but empty ZENTAK_ROOT is added as an empty root, so fill_in_sdk_paths still falls back
  // to the program's location.
  if (char const* const root = std::getenv("ZENTAK_ROOT")) {
    options->add("root_path", root);
    return;
  }
  fs::path const library = system::path::this_function();
  fs::path candidate;
  if (!library.empty()) {
    // this_function returns a folder with a trailing separator; canonical strips it and
    // parent_path goes one level up, so "/opt/z/lib/" gives "/opt/z". canonical throws when that
    // folder does not exist.
    candidate = fs::canonical(fs::absolute(library).remove_filename()).parent_path();
  }
  wlog::log(wlog::kRuntime, wlog::kDebug, [&](std::ostream& out) {
    out << "Using:" << candidate.string();
  });
  wlog::log(wlog::kRuntime, wlog::kDebug,
            [&](std::ostream& out) { out << "Engine options" << options->str(); });
  // An empty candidate is not present, so nothing is added.
  if (present(candidate)) options->add("root_path", candidate.string());
}

// "dapset" from the environment or beside the root, when either gives one.
void find_dapset(std::shared_ptr<IOptions> const& options, std::string const& root) {
  // A set ZENTAK_DAPSET wins even when empty.
  if (char const* const dapset = std::getenv("ZENTAK_DAPSET")) {
    options->add("dapset", dapset);
  } else {
    fs::path const beside = fs::path(root) / "dapset";
    if (present(beside)) {
      options->add("dapset", beside.string());
    } else {
      wlog::log(wlog::kRuntime, wlog::kWarning, [&](std::ostream& out) {
        out << "Could not find dapset in default location [" << beside.string() << "]";
      });
      fs::path const above = fs::path(root) / ".." / "dapset";
      // When neither place exists, "dapset" stays unset.
      if (present(above)) options->add("dapset", above.string());
    }
  }
  log_trace("The 'dapset' option not set/found using default [" + options->get("dapset") + "]");
}

}  // namespace

void fill_in_sdk_paths(std::shared_ptr<IOptions> const& options) {
  log_trace("Engine Options check_sdk_filesystem [" + options->str() + "]");
  // find_root may leave the root empty, and the check is repeated below for that case.
  if (options->get("root_path").empty()) find_root(options);
  if (options->get("root_path").empty()) {
    log_trace("Still no root_path option, looking for ./zek... ");
    // "./zek" matters only when /proc/self/exe cannot be read.
    options->add("root_path", system::path::sdk("./zek").string());
  }
  std::string const root = options->get("root_path");
  wlog::log(wlog::kRuntime, wlog::kInfo,
            [&](std::ostream& out) { out << "ZENTAK_ROOT : [" << root << "]"; });
  // The root is checked only after every fallback has had its turn.
  if (!present(root)) throw_path_error("kvo root path option is not valid path", root);

  // has, not an empty get, so an explicitly empty "dapset" is kept as given.
  if (!options->has("dapset")) find_dapset(options, root);
  std::string const dapset = options->get("dapset");
  wlog::log(wlog::kRuntime, wlog::kInfo,
            [&](std::ostream& out) { out << "DAPSET_ROOT : [" << dapset << "]"; });
  // Entries are checked in order, and the first missing one throws, so the later ones go
  // unchecked.
  for (std::string const& entry : string::split_vector(dapset, ':')) {
    log_trace(" DAPSET_PATH : [" + entry + "]");
    if (!present(entry)) throw_path_error("dapset data path is not valid", entry);
  }
}

std::string get_default_dapset() {
  std::shared_ptr<IOptions> const options = std::make_shared<Options>();
  fill_in_sdk_paths(options);
  std::vector<std::string> const folders = string::split_vector(options->get("dapset"), ':');
  return folders.empty() ? std::string() : folders.front();
}

void normalize_paths(std::vector<std::string>& paths) {
  // canonical throws on a missing path; entries before it have already been replaced by then.
  for (std::string& path : paths) path = fs::canonical(path).string();
}

std::string relative_to_paths(std::string const& file, std::vector<fs::path> const& folders) {
  static std::string const kExtension = ".language";
  bool const is_language = file.size() >= kExtension.size() &&
                           file.compare(file.size() - kExtension.size(), kExtension.size(),
                                        kExtension) == 0;
  if (is_language) {
    for (fs::path const& folder : folders) {
      // The folder with its separator, so that "/d" does not claim "/dx/...".
      std::string prefix = folder.string();
      // An empty folder becomes "/", and a folder already ending in '/' is not given a second one.
      if (prefix.empty() || prefix.back() != '/') prefix += '/';
      if (file.compare(0, prefix.size(), prefix) != 0) continue;
      // At least one character of the name.
      if (file.size() <= prefix.size() + kExtension.size()) continue;
      // For "/d/en/english.language" (22 characters) under "/d", the prefix "/d/" has 3
      // characters, and substr(3, 22 - 3 - 9) gives "en/english".
      return file.substr(prefix.size(), file.size() - prefix.size() - kExtension.size());
    }
  }
  return file;
}

bool is_already_loaded(std::string const& name, DomainCollection const& domains) {
  for (auto const& entry : domains) {
    // The first entry with the name ends the scan.
    if (entry.first == name) return true;
  }
  return false;
}

namespace system {
namespace path {

fs::path this_function() {
  // The loader's list of libraries changes under loads and unloads.
  std::lock_guard<std::recursive_mutex> const lock(dynamic_loader_mutex());
  Dl_info info;
  struct link_map* map = nullptr;
  // With RTLD_DL_LINKMAP, dladdr1 also returns the link_map of the object that contains this
  // function; zero means the address belongs to no loaded object.
  if (dladdr1(reinterpret_cast<void*>(&this_function), &info, reinterpret_cast<void**>(&map),
              RTLD_DL_LINKMAP) == 0) {
    return fs::path();
  }
  static char const kLibrary[] = "libzentak.so";
  // The walk goes forward only, through l_next, from that object.
  for (; map != nullptr; map = map->l_next) {
    if (map->l_name == nullptr) continue;
    if (char const* const found = std::strstr(map->l_name, kLibrary)) {
      // The name is cut where "libzentak.so" starts: "/opt/z/lib/libzentak.so.1" gives
      // "/opt/z/lib/".
      return fs::path(std::string(map->l_name, found - map->l_name));
    }
  }
  return fs::path();
}

fs::path sdk(std::string const& relative) {
  std::error_code error;
  // The error-code overload, so a missing /proc leads to the fallback instead of an exception.
  fs::path const program = fs::read_symlink("/proc/self/exe", error);
  if (!error && present(program)) {
    fs::path base = fs::canonical(fs::absolute(program).parent_path()).parent_path();
    std::string const name = base.filename().string();
    // Build folders step up once more: "/w/release-x/bin/prog" gives "/w/release-x", then "/w".
    if (name.rfind("debug", 0) == 0 || name.rfind("release", 0) == 0) base = base.parent_path();
    return base;
  }
  // `relative` is resolved against the working folder: "./zek" gives the parent of the working
  // folder.
  return fs::canonical(fs::absolute(relative).parent_path()).parent_path();
}

}  // namespace path
}  // namespace system
}  // namespace qor
