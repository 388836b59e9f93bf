// Pipeline expansion: a pipeline description (see pipeline_component.h) and
// a list of search folders become a JSON array with one object per
// component, every value a string:
//
//   found domain or language  {"filename", "options", "original", "type"}
//   app                       {"name", "options", "original", "type": "app"}
//   not found                 {"exception_msg", "exception_type": "not_found",
//                              "options", "original", "type"}
//   folder of ".zek" sources  {"filename", "options", "type": "domain"}
//   app given as a file       {..., "exception_type": "not_supported"}
//
// "filename" is canonical. A component without a version that no exact
// search finds is searched once more as "name@latest". The first language
// component found, when nothing precedes it in the result, becomes the
// language under whose prefix ("english-...") later components are tried
// first.
//
// Expansion keeps no state between calls; threads may expand at once.

#ifndef ZENTAK_DOMAIN_PIPELINE_H_
#define ZENTAK_DOMAIN_PIPELINE_H_

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "domain/pipeline_component.h"

namespace qor {
namespace pipeline {

// A component that cannot be expanded: names an existing entry while paths
// are not allowed, or a regular file of no known extension. Ends the whole
// expansion.
class pipeline_error : public std::runtime_error {
 public:
  pipeline_error(std::string const& message, Component component);

  // The component as it was when the error arose.
  Component const& component() const { return component_; }

 private:
  Component component_;
};

// The existing folders among `folders`, canonical, in order. A folder string
// ending in "dapset" also adds, after all others, its subfolder "zentak"
// (the last such string's, as joined, when it exists), unless a string
// ending in "/zentak" named an existing entry. Throws
// std::filesystem::filesystem_error when a path cannot be queried.
std::vector<std::filesystem::path> convert2paths(std::vector<std::string> const& folders);

// Expands `description` over `paths`. `allow_paths` lets a component text
// that names an existing file or folder stand for it (and refusing it is an
// error); `allow_dev` lets a latest search choose a "dev" file; `language`
// is the initial language prefix, "" for none. Throws pipeline_error, and
// the file-system and regular-expression errors of a search.
nlohmann::json expand2json(std::string const& description,
                           std::vector<std::filesystem::path> const& paths, bool allow_paths,
                           bool allow_dev, std::string const& language);
// The same over convert2paths(paths).
nlohmann::json expand2json(std::string const& description, std::vector<std::string> const& paths,
                           bool allow_paths, bool allow_dev, std::string const& language);

// expand2json() as compact JSON text, keys in ascending order, bytes that are
// not UTF-8 dropped. Installs the environment's loggers first. Every error
// becomes a qor::JSONThrowException whose message is a JSON object: "name"
// (the component's text), "exception_type" "pipeline_error" and
// "exception_msg" for a pipeline_error; "name" "unknown", "exception_type"
// "std" and the error's message for any other. An error text that is not
// UTF-8 fails with the JSON library's own error instead.
std::string expand(std::string const& description, std::vector<std::string> const& paths,
                   bool allow_paths, bool allow_dev, std::string const& language);

// "[]" for no items, else "['a','b']".
std::string pipeline2str(std::vector<std::string> const& items);

// Writes every element of `expanded` as JSON text and returns true; throws
// the JSON library's error when an element cannot be written.
bool test_expanded_pipeline(nlohmann::json const& expanded);

}  // namespace pipeline
}  // namespace qor

#endif  // ZENTAK_DOMAIN_PIPELINE_H_
