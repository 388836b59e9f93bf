#include <string>

#include <nlohmann/json.hpp>

#include "zentak/compiler.h"

namespace zentak {
namespace compiler {
namespace {

using nlohmann::json;

// The elements of a sink entry or of a diagnostic list: an array's
// elements, an object's values, nothing for null, a single value once.
template <typename Visit>
void for_each_element(json const& value, Visit&& visit) {
  if (value.is_null()) return;
  if (!value.is_structured()) {
    visit(value);
    return;
  }
  for (json const& element : value) visit(element);
}

// A member of a diagnostic, null where it is missing or the diagnostic is no
// object, so a missing "type" or "msg" raises the JSON library's "type must be
// string, but is null" as any other non-string does. Looked up with find:
// operator[] on a const value is undefined for a missing key.
json const& member(json const& diagnostic, char const* key) {
  static json const missing;
  if (!diagnostic.is_object()) return missing;
  auto const found = diagnostic.find(key);
  return found == diagnostic.end() ? missing : *found;
}

void display(std::string const& name, json const& diagnostic, std::ostream& out, bool marker) {
  json const& type = member(diagnostic, "type");
  bool const is_marker = type.get<std::string>() == "error_marker";
  std::string const message = member(diagnostic, "msg").get<std::string>();
  if (marker && is_marker) {
    out << std::string(name.size() + 10, ' ') << message << std::endl;
  } else if (diagnostic.is_object() && diagnostic.contains("line")) {
    out << name << ":" << member(diagnostic, "line") << ":" << member(diagnostic, "column") << ":"
        << type << " " << message << std::endl;
  } else {
    out << name << ":" << message << std::endl;
  }
}

}  // namespace

int display_return_message(char const* result, std::ostream& out, bool marker) {
  if (result == nullptr) return -1;
  json document = json::parse(result);
  if (document["return"].get<bool>()) return 0;
  if (!document.contains("sink")) return -1;
  json const& sink = document["sink"];
  auto const show = [&](std::string const& name, json const& diagnostics) {
    for_each_element(diagnostics,
                     [&](json const& diagnostic) { display(name, diagnostic, out, marker); });
  };
  if (sink.is_object()) {
    for (auto const& entry : sink.items()) show(entry.key(), entry.value());
  } else if (sink.is_array()) {
    for (std::size_t i = 0; i < sink.size(); ++i) show(std::to_string(i), sink.at(i));
  } else {
    show("", sink);
  }
  return -1;
}

}  // namespace compiler
}  // namespace zentak
