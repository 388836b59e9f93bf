/*
 * Lists a folder once and records the file version of each regular ".zek" file directly in it,
 * keyed by its path string.
 */
#include "domain/source_versions.h"

#include <filesystem>
#include <system_error>

namespace qor {

SourceVersions source_versions(std::string const& folder) {
  namespace fs = std::filesystem;
  SourceVersions versions;
  std::error_code error;
  fs::directory_iterator entries(folder, error);
  // increment(error) ends the loop at the first listing error, keeping what was gathered so far; a
  // folder that cannot be opened gives an empty map.
  for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
    fs::path const& path = entries->path();
    std::error_code unknown;
    // is_regular_file follows symbolic links; an entry whose status cannot be read is skipped.
    if (path.extension() != ".zek" || !entries->is_regular_file(unknown)) continue;
    FileVersion const version = file_version(path.string());
    // A file that vanished after being listed has no version and is left out.
    if (version.exists()) versions.emplace(path.string(), version);
  }
  return versions;
}

}  // namespace qor
