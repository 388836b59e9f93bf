#include "engine/resource_files.h"

#include <cstdlib>
#include <iostream>
#include <utility>

#include <nlohmann/json.hpp>

#include "foundation/logging.h"
#include "foundation/version.h"

namespace qor {
namespace core {
namespace {

namespace fs = std::filesystem;

bool present(fs::path const& path) {
  std::error_code ignored;
  return fs::exists(path, ignored);
}

template <typename Write>
void trace(Write&& write) {
  wlog::log(wlog::kRuntime, wlog::kTrace, std::forward<Write>(write));
}

// The first "<folder>/<name>" that exists, folders in order.
fs::path find_plainly(fs::path const& name, std::vector<fs::path> const& folders) {
  for (fs::path const& folder : folders) {
    fs::path const candidate = folder / name;
    trace([&](std::ostream& out) { out << "-- checking filename: " << candidate; });
    if (present(candidate)) {
      trace([&](std::ostream& out) { out << "-- found filename: " << candidate.string(); });
      return candidate;
    }
  }
  return fs::path();
}

// The installed file of the highest version for "<prefix>@latest<extension>":
// a regular file directly in one of the folders whose name is the prefix, "@",
// a version and the extension (any extension when the name has none). Only
// the file name is read, so folders named with "@" or with the prefix do not
// interfere, and the file found is returned as it is named ("tiny@2.1.language"
// for version 2.1). Among equal versions the last one listed wins.
fs::path find_latest(std::string const& name, std::string const& stem,
                     std::vector<fs::path> const& folders) {
  std::string const lead = stem.substr(0, stem.find("@latest")) + "@";
  std::string const extension = fs::path(name).extension().string();
  version::Version best("0.0.0");
  fs::path best_file;
  for (fs::path const& folder : folders) {
    if (!present(folder)) continue;
    for (fs::directory_entry const& entry : fs::directory_iterator(folder)) {
      std::error_code ignored;
      if (!entry.is_regular_file(ignored)) continue;
      std::string const file_name = entry.path().filename().string();
      std::string const file_extension = entry.path().extension().string();
      if (!extension.empty() && file_extension != extension) continue;
      if (file_name.size() < lead.size() + extension.size() ||
          file_name.compare(0, lead.size(), lead) != 0) {
        continue;
      }
      std::string const version_text = file_name.substr(
          lead.size(), file_name.size() - lead.size() - extension.size());
      if (!version::is_valid_version_format(version_text)) continue;
      version::Version const found(version_text);
      if (best_file.empty() || found > best) {
        best = found;
        best_file = entry.path();
      }
    }
  }
  if (!best_file.empty()) {
    trace([&](std::ostream& out) {
      out << "-- found filename: " << best_file.string() << "for " << name;
    });
  }
  return best_file;
}

}  // namespace

fs::path generate_filename(std::string const& name, std::vector<fs::path> const& folders) {
  trace([&](std::ostream& out) { out << "-- checking filename: " << name; });
  if (present(name)) {
    trace([&](std::ostream& out) { out << "-- found filename: " << name; });
    return fs::path(name);
  }
  std::string const stem = fs::path(name).stem().string();
  trace([&](std::ostream& out) { out << "-- stem has @latest version: stem=" << stem; });
  if (stem.find("@latest") == std::string::npos) return find_plainly(name, folders);
  return find_latest(name, stem, folders);
}

filename_generator::filename_generator(std::vector<fs::path> folders,
                                       nlohmann::json const& config, std::string const& language)
    : folders_(std::move(folders)), config_(config), language_(language) {}

filename_generator::filename_generator(fs::path const& first, fs::path const& second,
                                       nlohmann::json const& config, std::string const& language)
    : filename_generator(std::vector<fs::path>{first, second}, config, language) {}

fs::path filename_generator::operator()(char const*, char const* key) const {
  if (config_.is_object()) {
    auto const found = config_.find(key);
    if (found != config_.end()) {
      fs::path const file(found->get<std::string>());
      if (present(file)) return file;
      for (fs::path const& folder : folders_) {
        if (present(folder / file)) return folder / file;
      }
      return fs::path();
    }
  }
  if (std::getenv("ZENTAK_STRICT_CONFIG") != nullptr) {
    std::cerr << "-- [language.config] `" << key << "` section missing in config file."
              << fs::path();
  }
  return fs::path();
}

}  // namespace core
}  // namespace qor
