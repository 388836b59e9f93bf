/*
 * Builds the language listing: collect_language_files walks a folder in sorted name order,
 * recursing on request, and derives a language and a version from each matching file's stem. For
 * the first file of each language, add_support_level reads that file as JSON and records which
 * tokenizer and morphology keys it declares. Entries build up in the caller's JSON object across
 * calls, so a language already listed by an earlier folder or call is never replaced.
 */
#include "engine/language_listing.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include <nlohmann/json.hpp>

#include "foundation/file.h"
#include "foundation/split_join.h"

namespace qor {

namespace fs = std::filesystem;

void add_support_level(nlohmann::json& value, std::string const& path) {
  std::error_code ignored;
  // A path that is missing, or whose existence cannot be checked, leaves `value` untouched instead
  // of throwing, because the error code is dropped.
  if (!fs::exists(path, ignored)) return;
  nlohmann::json config;
  try {
    config = nlohmann::json::parse(file::load(path.c_str()));
  } catch (nlohmann::json::parse_error const&) {
    value["error"] = "Invalid json language file.";
    return;
  }
  if (!config.is_object()) return;
  if (config.contains("tokenizer")) {
    value["support"].push_back("tokenizer");
  } else if (config.contains("tokenizer_locale")) {
    value["support"].push_back("tokenizer_locale");
  }
  if (config.contains("morph_chain")) value["support"].push_back("morphology");
}

std::size_t collect_language_files(std::string const& folder, std::string const& extension,
                                   nlohmann::json& result, bool recursive) {
  if (!fs::exists(fs::status(folder))) return 0;
  // Name order, so that which file of a language wins does not depend on
  // the file system.
  std::vector<fs::directory_entry> entries(fs::directory_iterator(folder), {});
  std::sort(entries.begin(), entries.end());
  std::size_t count = 0;
  for (fs::directory_entry const& entry : entries) {
    if (entry.is_directory()) {
      if (recursive) count += collect_language_files(entry.path().string(), extension, result, true);
      continue;
    }
    if (!entry.is_regular_file()) continue;
    std::string const name = entry.path().filename().string();
    std::size_t const dot = name.rfind('.');
    // A name with no dot has the extension "", so it is taken only when `extension` is empty.
    std::string const file_extension = dot == std::string::npos ? "" : name.substr(dot);
    if (!extension.empty() && file_extension != extension) continue;
    std::vector<std::string> const parts =
        string::split_vector(name.substr(0, name.size() - file_extension.size()), '@');
    std::string const language = parts.empty() ? std::string() : parts[0];
    std::string const version = parts.size() >= 2 ? parts[1] : "none";
    // Later files of a listed language, such as "en@v3" after "en@v2", are still counted but add
    // no version.
    if (!result.contains(language)) {
      nlohmann::json support;
      add_support_level(support, entry.path().string());
      result[language][version] = support;
    }
    ++count;
  }
  return count;
}

}  // namespace qor
