// The engine's transducer cache and its language-identification model.

#include <filesystem>
#include <stdexcept>

#include <fst/vector-fst.h>

#include "afst/afst.h"
#include "afst/afst_file.h"
#include "afst/vector_fst_format.h"
#include "engine/engine.h"
#include "foundation/exception.h"
#include "foundation/file.h"
#include "foundation/logging.h"

namespace qor {
namespace {

constexpr char kLidFile[] = "lid.fst";

// The model in the file `path`, or null when there is no such file or it is
// not a transducer the lookups can use.
std::shared_ptr<afst::AFst> read_lid_candidate(std::string const& path) {
  wlog::log(wlog::kRuntime, wlog::kDebug,
            [&](std::ostream& out) { out << "get_language_identifier_data " << path; });
  try {
    std::shared_ptr<fst::StdVectorFst> network =
        afst::read_vector_fst(file::load(path.c_str()), path);
    if (network == nullptr) return nullptr;
    return std::make_shared<afst::AFst>(std::move(network));
  } catch (std::exception const&) {
    // Missing, unreadable (a folder) or without symbol tables: not a model.
    return nullptr;
  }
}

}  // namespace

std::shared_ptr<afst::AFst> Engine::get_afst(std::string const& file_name) const {
  auto const found = afst_cache_.find(file_name);
  if (found != afst_cache_.end()) {
    // By version: whole seconds would keep serving a file replaced within
    // the second it was read in. A file that is gone keeps being served.
    FileVersion const on_file = file_version(file_name);
    if (!on_file.exists() || on_file == found->second.version) return found->second.afst;
  }
  // A load that fails leaves the cache as it was.
  CachedAFst loaded;
  loaded.afst = load_afst(file_name, &loaded.version);
  return (afst_cache_[file_name] = std::move(loaded)).afst;
}

std::shared_ptr<afst::AFst> Engine::get_language_identifier_data() const {
  std::lock_guard<std::mutex> const lock(get_mutex());
  if (lid_data_ != nullptr) return lid_data_;
  namespace fs = std::filesystem;
  std::vector<std::string> candidates{(fs::path(root_path_) / "dapset" / kLidFile).string()};
  for (std::string const& folder : dapset_paths_) {
    candidates.push_back((fs::path(folder) / kLidFile).string());
  }
  for (std::string const& candidate : candidates) {
    lid_data_ = read_lid_candidate(candidate);
    if (lid_data_ != nullptr) return lid_data_;
  }
  wlog::log(wlog::kRuntime, wlog::kDebug, [&](std::ostream& out) {
    out << "Could not load language identification data. [" << kLidFile << "] in [";
    for (std::string const& folder : dapset_paths_) out << folder << ":";
    out << "]";
  });
  throw Exception(std::string("Could not load language identification data. [") + kLidFile + "]");
}

}  // namespace qor
