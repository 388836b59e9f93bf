/*
 * Expands a pipeline description into a JSON array of components. parse_components splits the text
 * and analyze fills each component. A ComponentSplitter built from the search folders either
 * accepts the text as an existing path, or searches the folders in order for a matching file. Each
 * component with text yields one entry, resolved, app or not found, in description order, and any
 * exception ends the whole expansion. expand turns the array into JSON text and rethrows every
 * error as a JSONThrowException carrying a JSON error object.
 */
#include "domain/pipeline.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "domain/component_splitter.h"
#include "foundation/exception.h"
#include "foundation/logging.h"
#include "foundation/split_join.h"
#include "foundation/string_utils.h"

namespace qor {
namespace pipeline {

namespace fs = std::filesystem;

pipeline_error::pipeline_error(std::string const& message, Component component)
    : std::runtime_error(message), component_(std::move(component)) {}

std::vector<fs::path> convert2paths(std::vector<std::string> const& folders) {
  std::vector<fs::path> paths;
  fs::path extra;
  bool has_zentak = false;
  for (std::string const& folder : folders) {
    // Missing folders are skipped without error, so a partly wrong folder list still expands.
    if (!fs::exists(fs::status(folder))) continue;
    paths.push_back(fs::canonical(folder));
    // The test runs on the string as given, so a trailing slash such as "x/dapset/" does not
    // match; a later "dapset" folder replaces an earlier one's extra path.
    if (string::ends_with(folder, "dapset")) {
      extra = fs::path(folder) / "zentak";
    } else if (string::ends_with(folder, "/zentak")) {
      has_zentak = true;
    }
  }
  // Example: {"/a/dapset"} gives the canonical "/a/dapset" followed by "/a/dapset/zentak" when
  // that subfolder exists.
  if (!has_zentak && !extra.empty() && fs::exists(fs::status(extra))) paths.push_back(extra);
  return paths;
}

namespace {

// Folders are tried in order, and the first one for which the splitter's add_identifier reports
// success wins, so earlier folders shadow later ones.
bool search(ComponentSplitter& splitter, Component& component) {
  for (fs::path const& folder : splitter.paths) {
    wlog::log_runtime(wlog::kTrace,
                      [&](std::ostream& out) { out << "[PIPELINE]   -- PATH:" << quoted(folder); });
    if (splitter.add_identifier(component, folder)) return true;
  }
  return false;
}

nlohmann::json resolved_entry(Component const& component) {
  nlohmann::json entry = nlohmann::json::object();
  entry["type"] = from_component_type_to_string(component.type);
  entry["options"] = component.options;
  entry["original"] = component.original;
  // Only domain and language entries carry a file path; app and unknown-type components report the
  // name, e.g. "english-entity" with version "2" gives "english-entity@2".
  if (component.type == kDomainComponent || component.type == kLanguageComponent) {
    entry["filename"] = fs::canonical(component.filename).string();
  } else {
    entry["name"] = component.version.empty() ? component.name
                                              : component.name + "@" + component.version;
  }
  return entry;
}

nlohmann::json not_found_entry(Component const& component) {
  // Any type other than language is reported as "domain", including a component whose extension
  // was not recognised.
  bool const language = component.type == kLanguageComponent;
  return {{"type", language ? "language" : "domain"},
          {"options", component.options},
          {"original", component.original},
          {"exception_type", "not_found"},
          {"exception_msg",
           language ? "Language component not found." : "Domain component not found."}};
}

}  // namespace

nlohmann::json expand2json(std::string const& description, std::vector<fs::path> const& paths,
                           bool allow_paths, bool allow_dev, std::string const& language) {
  nlohmann::json result = nlohmann::json::array();
  ComponentSplitter splitter{paths, allow_paths, allow_dev, language};
  for (Component& component : parse_components(description)) {
    // Empty texts, as from ",," in the description, produce no entry at all.
    if (component.original.empty()) continue;
    wlog::log_runtime(wlog::kDebug, [&](std::ostream& out) {
      out << "[PIPELINE] COMPONENT:" << component.original;
    });
    // analyze must run before the path check and the search, which read the name, type and
    // extensions it fills.
    analyze(component);

    nlohmann::json entry = nlohmann::json::object();
    // The splitter builds the entry itself here, e.g. for a folder of sources, and it is pushed
    // unchanged.
    if (splitter.check_existing_paths(component, entry)) {
      result.push_back(std::move(entry));
      continue;
    }
    // Apps are never looked up in the folders.
    if (component.type == kAppComponent) {
      result.push_back(resolved_entry(component));
      continue;
    }
    bool found = search(splitter, component);
    // The retry happens only when no version was written; "x@2" that is not found is reported
    // without trying latest.
    if (!found && component.version.empty()) {
      component.version = "latest";
      found = search(splitter, component);
    }
    if (!found) {
      result.push_back(not_found_entry(component));
      continue;
    }
    // The language is switched only when this component becomes the first entry, and it changes
    // the prefix for every later search.
    if (result.empty() && component.type == kLanguageComponent) splitter.language = component.name;
    result.push_back(resolved_entry(component));
  }
  return result;
}

nlohmann::json expand2json(std::string const& description, std::vector<std::string> const& paths,
                           bool allow_paths, bool allow_dev, std::string const& language) {
  return expand2json(description, convert2paths(paths), allow_paths, allow_dev, language);
}

namespace {

[[noreturn]] void throw_json(std::string const& name, char const* type, char const* message) {
  nlohmann::json const error = {
      {"name", name}, {"exception_type", type}, {"exception_msg", message}};
  // Strict: an error text that is not UTF-8 fails here with the JSON
  // library's own error.
  throw JSONThrowException(error.dump());
}

}  // namespace

std::string expand(std::string const& description, std::vector<std::string> const& paths,
                   bool allow_paths, bool allow_dev, std::string const& language) {
  wlog::set_environment_logger();
  wlog::log_runtime(wlog::kDebug,
                    [&](std::ostream& out) { out << "[PIPELINE] DESCRIPTION:" << description; });
  try {
    // The arguments give compact output without escaping non-ASCII text, and invalid UTF-8 bytes
    // are dropped instead of throwing.
    return expand2json(description, paths, allow_paths, allow_dev, language)
        .dump(-1, ' ', false, nlohmann::json::error_handler_t::ignore);
  } catch (pipeline_error const& error) {
    throw_json(error.component().original, "pipeline_error", error.what());
  } catch (std::exception const& error) {
    throw_json("unknown", "std", error.what());
  }
}

std::string pipeline2str(std::vector<std::string> const& items) {
  if (items.empty()) return "[]";
  // Items are not escaped, so a quote inside an item appears as is.
  return "['" + string::join(items, "','") + "']";
}

bool test_expanded_pipeline(nlohmann::json const& expanded) {
  // Each dump is discarded; it runs only so that an element that cannot be serialised throws here.
  for (nlohmann::json const& element : expanded) (void)element.dump();
  return true;
}

}  // namespace pipeline
}  // namespace qor
