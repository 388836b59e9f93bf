// The components of a pipeline description: a comma-separated list of
// languages, domains and apps, each with an optional "@" version and optional
// options in parentheses:
//
//   english,english-entity@2({"cache": "true"}),english-topics.dom
//
// parse_components() splits a description; analyze() reads one component's
// name, version, folder part, language and type from its text.

#ifndef ZENTAK_DOMAIN_PIPELINE_COMPONENT_H_
#define ZENTAK_DOMAIN_PIPELINE_COMPONENT_H_

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qor {
namespace pipeline {

// Component type numbers, the indexes of the two tables below.
enum ComponentType : std::int32_t {
  kUnknownComponent = 0,  // no recognised extension
  kDomainComponent = 1,
  kLanguageComponent = 2,
  kAppComponent = 3,
};

// "", "domain", "language", "app".
extern std::array<char const*, 4> const from_component_type_to_string_names;
// "", ".dom", ".language", ".app".
extern std::array<char const*, 4> const from_extension_string_to_component_type;

// The name of a type number; `type` must be 0 to 3.
std::string from_component_type_to_string(std::int32_t type);

// The type whose extension equals `extension` exactly ("" gives the unknown
// type), or -1 when none does.
std::int32_t from_extension_to_component(std::string const& extension);

struct Component {
  Component(std::string original, std::string options);

  // The text as written, without its parenthesised options, untrimmed.
  std::string original;
  // The text between the parentheses, or "{}"; not parsed here.
  std::string options;
  // Without version and extension, with its folder part ("sub/english-x").
  std::string name;
  // The name after its last "/" (all of it without one); empty for apps.
  std::string base_name;
  // The name before its last "/"; empty without one, and for apps.
  std::string folder;
  // The text after "@" without extension. A latest search replaces
  // "latest" with the version of the file it chooses ("" or "dev" too).
  std::string version;
  // The language the name starts with, or the one a search found it under.
  std::string language;
  // The extensions to search, in search order.
  std::vector<std::string> extensions;
  std::int32_t type = kUnknownComponent;
  // The file a search chose; empty until then.
  std::string filename;
};

// The components of `description` in text order, with `original` and
// `options` set. Commas and parentheses inside parentheses belong to the
// options; a leading comma or two in a row give a component with an empty
// text; an unclosed "(" leaves the options "{}"; a ")" without its "("
// ends the list after the component in progress. Never fails.
std::vector<Component> parse_components(std::string const& description);

// Fills type, extensions, name, version, base_name, folder and language of
// a component whose text is not empty, from its text alone:
// - the type comes from the ending ".dom", ".language" or ".app"; an unknown
//   type searches [".language", ".dom"];
// - the version is the second "@" piece without the extension;
// - a name whose first "-" piece is a known language name (the folder part
//   may hold one level before it, "sub/english-x") belongs to that language,
//   and a name that is nothing but a language name ("english",
//   "english.dom") makes a language component.
void analyze(Component& component);

}  // namespace pipeline
}  // namespace qor

#endif  // ZENTAK_DOMAIN_PIPELINE_COMPONENT_H_
