/*
 * Options wraps a JSON value held through a shared_ptr and implements IOptions. Client text
 * reaches it through convert_string_to_api_options, which rejects nesting deeper than
 * kMaxOptionsNesting and falls back to empty options, with a logged warning, on a parse error.
 * Reads go through get_json, which finds only members of an object, and add writes string members.
 * clone copies the JSON, while the shared_ptr constructor shares it with the caller.
 */
#include "foundation/options.h"

#include <sstream>
#include <utility>

#include <nlohmann/json.hpp>

#include "foundation/exception.h"
#include "foundation/json_limits.h"
#include "foundation/logging.h"
#include "foundation/split_join.h"

namespace qor {

IOptions::~IOptions() = default;

// The base implementation ignores both arguments.
void IOptions::add(std::string const&, std::string const&) {}

Options::Options() : json_(std::make_shared<nlohmann::json>()) {}

Options::Options(std::shared_ptr<nlohmann::json> json) : json_(std::move(json)) {}

// A null text leaves the stream empty, and reading JSON from empty or invalid input throws the
// JSON library's parse_error, which this constructor does not catch.
Options::Options(char const* text) : Options() {
  std::stringstream stream;
  if (text != nullptr) stream << text;
  stream >> *json_;
}

Options::~Options() = default;

// The copy is deep, and the caller owns the returned raw pointer.
Options* Options::clone() const { return new Options(std::make_shared<nlohmann::json>(*json_)); }

nlohmann::json const* Options::get_json(char const* key) const {
  // Arrays, scalars and null hold no keys, so every lookup on them gives null.
  if (!json_->is_object()) return nullptr;
  auto const found = json_->find(key);
  return found == json_->end() ? nullptr : &*found;
}

std::string Options::get(char const* key) const { return get(key, std::string()); }

std::string Options::get(char const* key, std::string default_value) const {
  nlohmann::json const* value = get_json(key);
  // get<std::string> throws the JSON library's type_error when the member is no string, for
  // example {"n": 1}.
  return value == nullptr ? default_value : value->get<std::string>();
}

bool Options::get_bool(char const* key, bool default_value) const {
  std::string const value = get(key, std::string());
  // A missing key and an empty string both give the default; any other value not in the list, such
  // as "false" or "TRUE", gives false.
  if (value.empty()) return default_value;
  for (char const* truth : {"true", "on", "yes", "1", "True"}) {
    if (value == truth) return true;
  }
  return false;
}

std::string Options::str() const { return json_->dump(); }

bool Options::has(char const* key) const { return get_json(key) != nullptr; }

// All three lookups give "" for a missing key.
std::string Options::operator[](std::string const& key) const { return get(key.c_str(), ""); }

std::string Options::operator[](char const* key) const { return get(key, ""); }

std::string Options::at(char const* key) const { return get(key, ""); }

void Options::add(std::string const& key, std::string const& value) { add(key.c_str(), value); }

void Options::add(char const* key, char const* value) { add(key, std::string(value)); }

// An existing member is overwritten in place, whatever its type was.
void Options::add(char const* key, std::string const& value) {
  if (json_->is_object()) {
    auto const found = json_->find(key);
    if (found != json_->end()) {
      *found = value;
      return;
    }
  }
  // emplace turns null into an object and refuses arrays and scalars.
  json_->emplace(key, value);
}

void check_options_nesting(char const* text) {
  // The check runs before parsing, so a value nested deeper than the limit is never built.
  if (text != nullptr && json_nested_deeper(text, kMaxOptionsNesting)) {
    throw Exception("Options nested deeper than " + std::to_string(kMaxOptionsNesting) +
                    " levels.");
  }
}

std::shared_ptr<IOptions> convert_string_to_api_options(char const* text) {
  // Null or empty text gives empty options holding JSON null, not an error.
  if (text == nullptr || *text == '\0') return std::make_shared<Options>();
  check_options_nesting(text);
  try {
    return std::shared_ptr<IOptions>(
        new Options(std::make_shared<nlohmann::json>(nlohmann::json::parse(text))));
  } catch (std::exception const&) {
    wlog::log(wlog::kRuntime, wlog::kWarning,
              [&](std::ostream& out) { out << "Invalid json stream:" << text; });
    return std::make_shared<Options>();
  }
}

std::shared_ptr<IOptions> convert_string_to_api_options(std::string const& text) {
  return convert_string_to_api_options(text.c_str());
}

void foreach_option(Options const& options,
                    std::function<void(std::string key, std::string value)> const& fn) {
  nlohmann::json const& json = *options.json_;
  for (auto member = json.begin(); member != json.end(); ++member) {
    // Only string members reach fn; numbers, booleans, arrays, objects and null are skipped.
    if (member->is_string()) fn(member.key(), member->get<std::string>());
  }
}

std::ostream& operator<<(std::ostream& out, Options const& options) {
  return out << *options.json_;
}

std::ostream& operator<<(std::ostream& out, std::shared_ptr<IOptions> const& options) {
  // Options are written as their JSON, any other IOptions through str(), and a null pointer as
  // "null".
  if (auto const* json_options = dynamic_cast<Options const*>(options.get())) {
    return out << *json_options;
  }
  return out << (options ? options->str() : std::string("null"));
}

namespace args {

void parse_option_collection(std::set<std::string>& out, std::shared_ptr<IOptions> const& options,
                             std::string const& key, std::string default_value) {
  bool const has_key = options && options->has(key.c_str());
  // Null options or a missing key use the default, but a key that is present with an empty value
  // adds nothing and does not fall back.
  std::string const value = has_key ? options->get(key.c_str()) : std::move(default_value);
  if (value.empty()) return;
  std::set<std::string> names;
  string::split_set(names, value, ',');
  // `out` is extended, not cleared: "a,b" added to {"c"} gives {"a","b","c"}.
  out.insert(names.begin(), names.end());
}

}  // namespace args
}  // namespace qor
