/*
 * Turns pipeline description text into Component records. parse_components is a single pass that
 * tracks parenthesis depth, collecting component text at depth zero and options between the
 * outermost parentheses. analyze reads the type from the extension, the version from "@", and the
 * folder from the last "/". It then checks the first "-" piece against the language table. The two
 * arrays indexed by ComponentType map type numbers to names and to file extensions.
 */
#include "domain/pipeline_component.h"

#include <utility>

#include "foundation/language_table.h"
#include "foundation/split_join.h"
#include "foundation/string_utils.h"

namespace qor {
namespace pipeline {

std::array<char const*, 4> const from_component_type_to_string_names = {"", "domain", "language",
                                                                        "app"};
std::array<char const*, 4> const from_extension_string_to_component_type = {"", ".dom",
                                                                            ".language", ".app"};

std::string from_component_type_to_string(std::int32_t type) {
  // at() throws std::out_of_range for a type outside 0 to 3.
  return from_component_type_to_string_names.at(static_cast<size_t>(type));
}

std::int32_t from_extension_to_component(std::string const& extension) {
  for (size_t type = 0; type < from_extension_string_to_component_type.size(); ++type) {
    // Index 0 holds the empty string, so an empty extension maps to the unknown type.
    if (extension == from_extension_string_to_component_type[type]) {
      return static_cast<std::int32_t>(type);
    }
  }
  return -1;
}

Component::Component(std::string original_text, std::string options_text)
    : original(std::move(original_text)), options(std::move(options_text)) {}

std::vector<Component> parse_components(std::string const& description) {
  std::vector<Component> components;
  int depth = 0;
  size_t component_start = 0;
  size_t options_start = 0;
  std::string text;
  std::string options;
  auto append = [&]() {
    // The moved-from strings are cleared afterwards so the next component starts from empty text.
    components.emplace_back(std::move(text), options.empty() ? "{}" : std::move(options));
    text.clear();
    options.clear();
  };
  for (size_t i = 0; i < description.size(); ++i) {
    char const c = description[i];
    if (c == '(') {
      if (depth == 0) {
        // Example: in "a(x),b" the "(" sets the text to "a" and the options start after it; the
        // ")" takes "x", and the "," appends ("a", "x").
        text = description.substr(component_start, i - component_start);
        options_start = i + 1;
      }
      ++depth;
    } else if (c == ')') {
      // Options are taken only when a ")" brings the depth back to zero, so nested parentheses
      // stay inside the options text.
      if (--depth == 0) options = description.substr(options_start, i - options_start);
    } else if (depth == 0) {
      if (c == ',') {
        append();
        component_start = i + 1;
      } else {
        text += c;
      }
    }
  }
  // A trailing comma therefore adds no empty component, while a leading one does.
  if (!text.empty()) append();
  return components;
}

namespace {

void set_type(Component& component, std::int32_t type) {
  component.type = type;
  if (type == kUnknownComponent) {
    // Unknown components try ".language" before ".dom".
    component.extensions = {".language", ".dom"};
  } else {
    component.extensions = {from_extension_string_to_component_type[type]};
  }
}

std::string without_suffix(std::string const& text, std::string const& suffix) {
  // The empty extension of the unknown type leaves the text unchanged.
  if (suffix.empty() || !string::ends_with(text, suffix)) return text;
  return text.substr(0, text.size() - suffix.size());
}

}  // namespace

void analyze(Component& component) {
  std::string const& text = component.original;
  std::int32_t type = kUnknownComponent;
  // The first matching extension decides, and a text with none keeps the unknown type.
  for (std::int32_t candidate : {kDomainComponent, kLanguageComponent, kAppComponent}) {
    if (string::ends_with(text, from_extension_string_to_component_type[candidate])) {
      type = candidate;
      break;
    }
  }
  set_type(component, type);
  std::string const extension = from_extension_string_to_component_type[type];

  // The one-character-list form keeps every empty piece ("x@@1" has three).
  std::vector<std::string> const at_pieces = string::split_vector(text, "@");
  if (at_pieces.size() <= 1) {
    component.name = without_suffix(text, extension);
  } else {
    component.name = at_pieces[0];
    component.version = without_suffix(at_pieces[1], extension);
  }

  std::vector<std::string> const dash_pieces = string::split_vector(component.name, "-");
  if (dash_pieces.empty()) return;
  std::string const& first = dash_pieces[0];

  if (type != kAppComponent) {
    // The slash is looked up in the first "-" piece, which is a prefix of the name, so the index
    // is valid for the whole name: "sub/english-x" gives folder "sub" and base name "english-x".
    size_t const slash = first.rfind('/');
    if (slash == std::string::npos) {
      component.base_name = component.name;
    } else {
      component.base_name = component.name.substr(slash + 1);
      component.folder = component.name.substr(0, slash);
    }
  }

  // A name that starts with "-" has an empty first piece, which names no
  // language.
  if (type != kLanguageComponent && !first.empty()) {
    std::vector<std::string> const slash_pieces = string::split_vector(first, "/");
    // With one folder level the second piece is tested ("sub/english" gives "english"); with two
    // levels ("a/b/english") the middle folder is tested instead.
    std::string const& candidate = slash_pieces.size() >= 2 ? slash_pieces[1] : slash_pieces[0];
    if (language::is_known_language(candidate)) {
      if (dash_pieces.size() == 1) {
        // set_type also replaces the extensions with [".language"], so "english.dom" is then
        // searched as a language.
        set_type(component, kLanguageComponent);
      } else {
        component.language = candidate;
      }
    }
  }
}

}  // namespace pipeline
}  // namespace qor
