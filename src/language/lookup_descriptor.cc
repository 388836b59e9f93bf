/*
 * Reads the fields of one lookup chain entry: the type name and its code, the optional word
 * converter, and the extra properties text. Each reader falls back to a default when its member is
 * absent, using has_member. A member that is present but of the wrong kind throws. The
 * name-to-code table is built once, in a function-local static.
 */
#include "language/lookup_descriptor.h"

#include <nlohmann/json.hpp>

#include "afst/lookup.h"
#include "foundation/exception.h"

namespace qor {
namespace core {
namespace {

// An entry that is not an object counts as lacking every member, so the readers return their
// defaults instead of raising JSON errors.
bool has_member(nlohmann::json const& entry, char const* key) {
  return entry.is_object() && entry.contains(key);
}

// Example: "guess" is appended as "+guess", while "+x" and one-byte pieces such as "x" are
// appended unchanged. An empty piece adds nothing.
void append_property(std::string const& piece, std::string& properties) {
  if (piece.size() > 1 && piece.front() != '+') properties += '+';
  properties += piece;
}

}  // namespace

std::map<std::string, std::uint64_t> const& lookup_types() {
  // The function-local static is initialised once, on the first call.
  static std::map<std::string, std::uint64_t> const types{
      {"not_set", kLookupNotSet},
      {"plain", kLookupPlain},
      {"compound", kLookupCompound},
      {"compound_v2", kLookupCompoundV2},
      {"compound_v3", kLookupCompoundV3},
      {"compound_numbers", kLookupCompoundNumbers},
      {"cleaner", kLookupCleaner},
      {"guesser", kLookupGuesser},
      {"endings", kLookupEndings},
      {"tag", kLookupTag},
      {"icu", kLookupIcu},
  };
  return types;
}

// An unknown name and "not_set" both yield 0, so the code alone cannot tell them apart.
std::uint64_t get_lookup_type(std::string const& name) {
  auto const found = lookup_types().find(name);
  return found == lookup_types().end() ? kLookupNotSet : found->second;
}

std::string get_lookup_type_name(nlohmann::json const& entry) {
  if (!has_member(entry, "lookup")) return "not_set";
  return entry.at("lookup").get<std::string>();
}

std::shared_ptr<afst::ILookupConverter> get_convert(nlohmann::json const& entry) {
  std::string const name =
      has_member(entry, "transform") ? entry.at("transform").get<std::string>() : "none";
  // An explicit "none" has the same effect as an absent "transform".
  if (name == "none") return nullptr;
  if (name == "tolower") return afst::get_lowercase_converter();
  throw Exception(
      "invalid config file format, unknown transformer type. supported types are [tolower] "
      "and not:" +
      name);
}

std::string get_additional_properties(nlohmann::json const& entry) {
  std::string properties;
  if (!has_member(entry, "properties")) return properties;
  nlohmann::json const& value = entry.at("properties");
  // The same message is used for an array element that is not a string and for a value that is
  // neither a string nor an array.
  char const* const malformed = "invalid config file format, properties should be string:";
  if (value.is_string()) {
    append_property(value.get_ref<std::string const&>(), properties);
  } else if (value.is_array()) {
    for (auto const& piece : value) {
      if (!piece.is_string()) throw Exception(malformed);
      append_property(piece.get_ref<std::string const&>(), properties);
    }
  } else {
    throw Exception(malformed);
  }
  return properties;
}

}  // namespace core
}  // namespace qor
