#include "engine/resource_files.h"

#include <cstdlib>
#include <iostream>
#include <sstream>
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

// The installed file of the highest version for "<prefix>@latest<extension>".
fs::path find_latest(std::string const& name, std::string const& stem,
                     std::vector<fs::path> const& folders) {
  std::string const prefix = stem.substr(0, stem.find("@latest"));
  std::string const extension = fs::path(name).extension().string();
  version::Version best("0.0.0");
  fs::path best_folder;
  for (fs::path const& folder : folders) {
    if (!present(folder)) continue;
    for (fs::directory_entry const& entry : fs::directory_iterator(folder)) {
      std::error_code ignored;
      if (!entry.is_regular_file(ignored)) continue;
      fs::path const& path = entry.path();
      if (!extension.empty() && path.extension().string() != extension) continue;
      std::string const text = path.string();
      if (text.find(prefix) == std::string::npos) continue;
      version::Version const found(version::extract_version(text, extension));
      if (found > best) {
        best = found;
        best_folder = folder;
      }
    }
  }
  std::ostringstream file_name;
  file_name << prefix << "@" << best << extension;
  fs::path const candidate = best_folder / file_name.str();
  if (!present(candidate)) return fs::path();
  trace([&](std::ostream& out) {
    out << "-- found filename: " << candidate.string() << "for " << name;
  });
  return candidate;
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
