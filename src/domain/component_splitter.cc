/*
 * Resolves a pipeline component to a file in one resource folder, or accepts a component text that
 * already names a file or folder. add_identifier picks one of two searches by version.
 * exact_search probes fixed file names for each extension, trying the language-prefixed name
 * first. latest_search lists the folder and keeps the highest version whose name fits a regular
 * expression built for each extension. Both write their choice into the component, while
 * check_existing_paths reads the component's original text and reports through a JSON entry.
 */
#include "domain/component_splitter.h"

#include <algorithm>
#include <cstring>
#include <iomanip>
#include <sstream>

#include <nlohmann/json.hpp>

#include "domain/pipeline.h"
#include "foundation/logging.h"
#include "foundation/regex.h"
#include "foundation/version.h"

namespace qor {
namespace pipeline {

namespace fs = std::filesystem;

namespace {

// True when anything exists at `path`, links followed; other errors than a
// missing path throw.
bool exists(fs::path const& path) { return fs::exists(fs::status(path)); }

// The text from the last "." of the file name, or "".
std::string extension_of(fs::path const& path) {
  // Only the file name is examined, so a dot in a folder never counts: "dir.v2/x.tar.dom" gives
  // ".dom" and "dir.v2/README" gives "".
  std::string const name = path.filename().string();
  size_t const dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot);
}

// `text` as a regular expression that matches exactly `text`: the
// metacharacters of Perl syntax are escaped, so folder, language and component
// names can hold "+", "(", "[" or "." without effect.
std::string escape_literal(std::string const& text) {
  std::string escaped;
  escaped.reserve(text.size() * 2);
  for (char c : text) {
    // std::strchr also finds the terminating zero of its set, so without the second test a NUL
    // byte would be escaped; "a+b" becomes "a\+b".
    if (std::strchr("\\^$.|?*+()[]{}", c) != nullptr && c != '\0') escaped += '\\';
    escaped += c;
  }
  return escaped;
}

// Searches look inside the resource folders only: a component whose name,
// joined to a folder, climbs out of it ("../x", "a/../../x") is refused,
// whatever lies there.
void refuse_escape(std::string const& relative, Component const& component) {
  // relative_path drops any root, so "/x" is judged as "x". Normalisation folds "a/../../x" to
  // "../x", which is refused, and "sub/../x" to "x", which passes. The file system is never
  // consulted.
  fs::path const normal = fs::path(relative).relative_path().lexically_normal();
  if (!normal.empty() && *normal.begin() == "..") {
    throw pipeline_error("Component names may not leave the resource folders.", component);
  }
}

}  // namespace

std::string quoted(fs::path const& path) {
  std::ostringstream out;
  out << std::quoted(path.string());
  return out.str();
}

bool ComponentSplitter::add_identifier(Component& component, fs::path const& folder) {
  if (component.version == "latest") return latest_search(component, folder);
  return exact_search(component, folder);
}

bool ComponentSplitter::exact_search(Component& component, fs::path const& folder) const {
  std::string const versioned =
      component.version.empty() ? component.name : component.name + "@" + component.version;
  // The folder is joined as text, so a relative name that starts with "/" still lands inside the
  // folder, after a doubled separator.
  std::string const prefix = folder.string() + "/";
  for (std::string const& extension : component.extensions) {
    // Extensions form the outer loop: with language "en", name "x" and extensions ".dom" then
    // ".language", the order is en-x.dom, x.dom, en-x.language, x.language, and the first existing
    // file wins.
    for (bool const with_language : {true, false}) {
      if (with_language && language.empty()) continue;
      std::string const relative =
          (with_language ? language + "-" : std::string()) + versioned + extension;
      refuse_escape(relative, component);
      std::string const candidate = prefix + relative;
      bool const found = exists(candidate);
      wlog::log_runtime(wlog::kTrace, [&](std::ostream& out) {
        out << "[PIPELINE]     -- check:" << candidate << ":" << found;
      });
      if (!found) continue;
      wlog::log_runtime(with_language ? wlog::kDebug : wlog::kTrace, [&](std::ostream& out) {
        out << "[PIPELINE]   -- Found:" << candidate << ":1";
      });
      component.filename = candidate;
      // The language is taken only from a prefixed hit and never overwrites one the component
      // already had.
      if (with_language && component.language.empty()) component.language = language;
      if (component.type == kUnknownComponent) {
        component.type = from_extension_to_component(extension);
      }
      return true;
    }
  }
  return false;
}

bool ComponentSplitter::latest_search(Component& component, fs::path const& folder) const {
  // The folder part joins the folder as text does in an exact search: a
  // leading "/" does not replace the folder.
  refuse_escape(component.folder, component);
  // relative_path drops a leading root, so a folder part "/sub" searches "<folder>/sub".
  fs::path const search_folder =
      component.folder.empty() ? folder : folder / fs::path(component.folder).relative_path();
  if (!fs::is_directory(search_folder)) return false;

  // Listed entries are "<search_folder>/<file name>"; joining an empty name
  // gives that prefix, with a single separator however the folder ends.
  std::string const prefix = escape_literal((search_folder / "").string());
  std::string const language_part =
      language.empty() ? std::string() : "(?:" + escape_literal(language) + "-)?";
  std::string const name_part = escape_literal(component.base_name);
  std::vector<Regex> patterns;
  for (std::string const& extension : component.extensions) {
    std::string const pattern =
        prefix + language_part + name_part + "(?:@(.*))?" + escape_literal(extension);
    wlog::log_runtime(wlog::kTrace,
                      [&](std::ostream& out) { out << "[PIPELINE]     -- Pattern:" << pattern; });
    patterns.push_back(zek_regex(pattern));
  }

  // File-name order, so that equal versions and unversioned files give the
  // same choice on every file system.
  std::vector<fs::path> files;
  for (fs::directory_entry const& entry : fs::directory_iterator(search_folder)) {
    if (!entry.is_regular_file()) continue;
    std::string const extension = extension_of(entry.path());
    // Only these two extensions are listed, whatever extensions the component names, so a pattern
    // for any other extension never matches.
    if (extension != ".dom" && extension != ".language") continue;
    files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());

  version::Version best("0.0.0");
  for (fs::path const& file : files) {
    std::string const text = file.string();
    SMatch match;
    auto const pattern = std::find_if(patterns.begin(), patterns.end(),
                                      [&](Regex const& p) { return p.regex_match(text, match); });
    if (pattern == patterns.end()) continue;
    wlog::log_runtime(wlog::kTrace, [&](std::ostream& out) {
      out << "[PIPELINE]       --   CANDIDATE:" << text;
    });
    std::string const& captured = match[1].str;
    // An unversioned file takes the choice and clears the version but leaves best untouched, so a
    // later versioned file above best still replaces it.
    if (captured.empty()) {
      component.version.clear();
      component.filename = text;
    } else if (captured == "dev") {
      if (!allow_dev) continue;
      component.version = captured;
      component.filename = text;
      break;
    } else {
      version::Version const found(captured);
      // The choice changes only when the found version compares strictly above the best so far; an
      // equal version leaves the earlier file in place.
      if (!(found > best)) continue;
      best = found;
      component.version = captured;
      component.filename = text;
    }
  }

  if (component.filename.empty()) return false;
  wlog::log_runtime(wlog::kDebug, [&](std::ostream& out) {
    out << "[PIPELINE]   -- Found " << component.filename;
  });
  if (component.type == kUnknownComponent) {
    component.type = from_extension_to_component(extension_of(component.filename));
  }
  // Unlike the exact search, the current language is filled in whether or not the chosen file
  // carried the prefix.
  if (component.language.empty()) component.language = language;
  return true;
}

bool ComponentSplitter::check_existing_paths(Component const& component,
                                             nlohmann::json& entry) const {
  fs::path const path(component.original);
  fs::file_status const status = fs::status(path);
  // Existence is checked even without permission, so a text that names a real entry throws instead
  // of being searched as a component name.
  if (!allow_paths) {
    if (fs::exists(status)) {
      throw pipeline_error("Does not have permission for file access.", component);
    }
    return false;
  }
  if (!fs::exists(status)) return false;
  wlog::log_runtime(wlog::kTrace,
                    [&](std::ostream& out) { out << "[PIPELINE] EXISTS:" << quoted(path); });

  // One regular ".zek" file directly in the folder is enough; the entry names the canonical
  // folder, not that file, and subfolders are not examined.
  if (fs::is_directory(status)) {
    for (fs::directory_entry const& file : fs::directory_iterator(path)) {
      if (file.is_regular_file() && extension_of(file.path()) == ".zek") {
        entry["type"] = "domain";
        entry["options"] = component.options;
        entry["filename"] = fs::canonical(path).string();
        return true;
      }
    }
    wlog::log_runtime(wlog::kTrace, [&](std::ostream& out) {
      out << "[PIPELINE] Could not find zek files in :" << quoted(path);
    });
    return false;
  }
  if (!fs::is_regular_file(status)) return false;

  entry["original"] = component.original;
  entry["options"] = component.options;
  switch (component.type) {
    case kDomainComponent:
    case kLanguageComponent:
      entry["type"] = from_component_type_to_string(component.type);
      entry["filename"] = fs::canonical(path).string();
      return true;
    // An application file gives true with an error description inside the entry, so no search
    // follows and nothing is thrown.
    case kAppComponent:
      entry["type"] = "app";
      entry["exception_type"] = "not_supported";
      entry["exception_msg"] = "Applications can not be filename.";
      return true;
    default:
      wlog::log_runtime(wlog::kTrace, [&](std::ostream& out) {
        out << "[PIPELINE] COMPONENT:" << component.original;
      });
      throw pipeline_error("Unkown Extensions, use one of the following [ .language, .dom, .app ]",
                           component);
  }
}

}  // namespace pipeline
}  // namespace qor
