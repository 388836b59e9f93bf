#include "domain/pipeline.h"

#include <filesystem>

#include <nlohmann/json.hpp>

#include "engine/resource_files.h"

namespace qor {
namespace pipeline {

nlohmann::json expand2json(std::string const& description, std::vector<std::string> const& folders,
                           bool, bool, std::string const&) {
  std::vector<std::filesystem::path> const paths(folders.begin(), folders.end());
  std::filesystem::path const file = core::generate_filename(description + ".language", paths);
  nlohmann::json entry = nlohmann::json::object();
  if (file.empty()) {
    entry["type"] = "language";
    entry["exception_msg"] = "Language component not found.";
  } else {
    entry["filename"] = file.string();
  }
  return nlohmann::json::array({entry});
}

}  // namespace pipeline
}  // namespace qor
