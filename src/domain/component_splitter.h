// Resolving pipeline components to files: the search of one folder for a
// component, by exact file names or for the highest version, and components
// whose text names an existing file or folder.

#ifndef ZENTAK_DOMAIN_COMPONENT_SPLITTER_H_
#define ZENTAK_DOMAIN_COMPONENT_SPLITTER_H_

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "domain/pipeline_component.h"

namespace qor {
namespace pipeline {

// The resolver of one expansion; used by one thread.
struct ComponentSplitter {
  // The search folders, in search order.
  std::vector<std::filesystem::path> paths;
  // A component text may name an existing file or folder.
  bool allow_paths = false;
  // A latest search may choose a file versioned "dev".
  bool allow_dev = false;
  // The current language: exact searches try "<language>-<name>" before
  // "<name>", and latest searches accept that prefix. Empty for none.
  std::string language;

  // Searches `folder` for the analysed component's file. True when a file
  // was chosen: its filename is set, an unknown type becomes the type of the
  // file's extension and an empty language becomes the current one (for an
  // exact search only when the file had the language prefix). False leaves
  // the component as it was.
  //
  // The version "latest" lists the folder joined with the component's folder
  // part (without a leading "/"), in file-name order, over the regular ".dom"
  // and ".language" files named
  // "[<language>-]<base_name>[@<version>]<extension>": the highest
  // version wins, later files among equals; "dev" wins at once when allowed;
  // an unversioned file is chosen only until a versioned one follows; a
  // version that is not a version is never chosen. Any other version tries
  // "<folder>/[<language>-]<name>[@<version>]<extension>" per extension.
  //
  // The name, and the language prefix with it, stay inside `folder`: a name
  // whose ".." parts climb out of it after lexical normalisation throws
  // pipeline_error "Component names may not leave the resource folders.";
  // subfolders inside ("sub/x", "sub/../x") are searched. Throws
  // std::filesystem::filesystem_error for a path that cannot be queried
  // (other than a missing one) or a folder that cannot be listed.
  bool add_identifier(Component& component, std::filesystem::path const& folder);

  // When the component's text names an existing entry (relative to the
  // working folder) and paths are allowed: a folder holding ".zek" rule
  // sources, or a regular file, fills `entry` (a JSON object) and gives true.
  // False for anything else, which is then searched. Throws pipeline_error
  // "Does not have permission for file access." when the entry exists but
  // paths are not allowed, and "Unkown Extensions, use one of the following
  // [ .language, .dom, .app ]" for a regular file of unknown type.
  bool check_existing_paths(Component const& component, nlohmann::json& entry) const;

 private:
  bool exact_search(Component& component, std::filesystem::path const& folder) const;
  bool latest_search(Component& component, std::filesystem::path const& folder) const;
};

// `path` between double quotes, with every double quote and backslash inside
// it preceded by a backslash: how log lines show paths.
std::string quoted(std::filesystem::path const& path);

}  // namespace pipeline
}  // namespace qor

#endif  // ZENTAK_DOMAIN_COMPONENT_SPLITTER_H_
