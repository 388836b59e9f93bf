// Finding the files that a language configuration names, over a list of
// search folders. Both finders give an empty path when nothing is found and
// never throw for a missing file; the caller decides what that means.

#ifndef ZENTAK_ENGINE_RESOURCE_FILES_H_
#define ZENTAK_ENGINE_RESOURCE_FILES_H_

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace qor {
namespace core {

// `name` itself when it exists (relative to the working folder); else the
// first "<folder>/<name>" that exists, folders in order. A name whose stem
// holds "@latest" ("tiny@latest.language") names the installed file of the
// highest version instead: among the regular files directly in the folders
// named "tiny@<version>.language" (any extension when the name has none), the
// highest version wins, a later one among equals; versions compare number by
// number ("1.10" is above "1.2"). Empty when no file qualifies.
// Throws only file-system errors (a search folder that cannot be listed).
std::filesystem::path generate_filename(std::string const& name,
                                        std::vector<std::filesystem::path> const& folders);

// Finds the file that a key of a language configuration names: the value,
// a string, taken as it is when it exists, else in the first search folder
// that holds it. No versions are resolved.
class filename_generator {
 public:
  // Keeps references to `config` and `language`, which must outlive it.
  filename_generator(std::vector<std::filesystem::path> folders, nlohmann::json const& config,
                     std::string const& language);
  filename_generator(std::filesystem::path const& first, std::filesystem::path const& second,
                     nlohmann::json const& config, std::string const& language);

  // The file of `key`; empty when the key is absent or the file exists
  // nowhere. An absent key is reported on standard error when the
  // environment variable ZENTAK_STRICT_CONFIG is set. A value that is not a
  // string throws the JSON library's type error. `extension` plays no part.
  std::filesystem::path operator()(char const* extension, char const* key) const;

 private:
  std::vector<std::filesystem::path> folders_;
  nlohmann::json const& config_;
  // Held for the caller's sake; no lookup depends on it.
  [[maybe_unused]] std::string const& language_;
};

}  // namespace core
}  // namespace qor

#endif  // ZENTAK_ENGINE_RESOURCE_FILES_H_
