/*
 * Builds the lookup descriptors of a language's chains. create_named_lookup_descriptors runs
 * create_lookup_chain_descriptors once per "property_chain" member, and that function turns each
 * chain entry into a descriptor through create_entry_descriptor. That step checks the entry's
 * shape and rewrites its "file" and "guesser" to full paths in the configuration itself. It then
 * hands the entry to MorphData::create_descriptor, which picks the lookup type and fetches the
 * transducers from the engine.
 */
#include "engine/lookup_chain_descriptors.h"

#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "engine/resource_files.h"
#include "foundation/exception.h"
#include "foundation/logging.h"
#include "language/lookup_chain.h"

namespace qor {
namespace core {
namespace {

std::string file_name(nlohmann::json const& entry, char const* key) {
  // An absent key, or an entry that is not an object, gives an empty name; a value that is present
  // but not a string throws the JSON type error.
  if (!entry.is_object() || !entry.contains(key)) return std::string();
  return entry.at(key).get<std::string>();
}

}  // namespace

MorphDataDescriptor MorphData::create_descriptor(Engine const& engine,
                                                 nlohmann::json const& entry) {
  MorphDataDescriptor descriptor;
  // The descriptor keeps a pointer into the configuration, so the entry must outlive the
  // descriptor.
  descriptor.entry = &entry;
  std::string const type_name = get_lookup_type_name(entry);
  descriptor.type = get_lookup_type(type_name);
  std::string const file = file_name(entry, "file");
  descriptor.converter = get_convert(entry);
  switch (descriptor.type) {
    // kLookupCompound is refused, and the message lists the supported types; a guesser needs a
    // second transducer, and an ICU lookup loads no file at all.
    case kLookupCompound:
      throw Exception(
          "invalid config file format, unknown lookup type. supported types are "
          "[plain,compound,compound_v2,compound_v3,compound_numbers,reverse] and not:" +
          type_name);
    case kLookupIcu:
      break;
    case kLookupGuesser:
      if (!entry.is_object() || !entry.contains("guesser")) {
        throw Exception("Missing 'guesser' morph file in the language config file");
      }
      descriptor.guesser_file = entry.at("guesser").get<std::string>();
      descriptor.guesser = engine.get_afst(descriptor.guesser_file);
      descriptor.file = file;
      descriptor.lexicon = engine.get_afst(file);
      break;
    default:
      descriptor.file = file;
      descriptor.lexicon = engine.get_afst(file);
      break;
  }
  descriptor.properties = get_additional_properties(entry);
  return descriptor;
}

}  // namespace core

namespace {

// Replaces the entry's `key` by the full path of the file it names.
void resolve(nlohmann::json& entry, char const* key, char const* trace, char const* missing,
             std::vector<std::filesystem::path> const& data_paths) {
  if (!entry.contains(key)) return;
  // For example, a name "x.morph" that no data path holds as a regular file throws "Cannot find
  // morph file:[x.morph]".
  std::string const name = entry.at(key).get<std::string>();
  std::string const path = core::generate_filename(name, data_paths).string();
  wlog::log(wlog::kRuntime, wlog::kTrace, [&](std::ostream& out) { out << trace << path; });
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) {
    throw Exception(std::string(missing) + name + "]");
  }
  // Because the key is rewritten here, create_descriptor later reads the full path from the entry
  // and passes it to engine.get_afst.
  entry[key] = path;
}

core::MorphDataDescriptor create_entry_descriptor(
    Engine const& engine, nlohmann::json& entry,
    std::vector<std::filesystem::path> const& data_paths) {
  if (entry.is_string()) {
    throw Exception("Deprecated Config use new format." + entry.get<std::string>() +
                    "ex: { \"file\": \"english.morph\" , \"lookup\" : \"plain\" , "
                    "\"transform\" : \"none\" }");
  }
  if (!entry.is_object()) throw Exception("invalid config file format for ");
  resolve(entry, "file", "  -- morph_chain file: ", "Cannot find morph file:[", data_paths);
  resolve(entry, "guesser", "  -- morph_chain : guesser ", "Cannot find guesser morph file:[",
          data_paths);
  return core::MorphData::create_descriptor(engine, entry);
}

}  // namespace

std::vector<core::MorphDataDescriptor> create_lookup_chain_descriptors(
    Engine const& engine, nlohmann::json& config, std::string const& key,
    std::vector<std::filesystem::path> const& data_paths) {
  std::vector<core::MorphDataDescriptor> descriptors;
  if (!config.is_object()) return descriptors;
  auto const found = config.find(key);
  if (found == config.end()) return descriptors;
  nlohmann::json& chain = *found;
  if (chain.is_array() || chain.is_object()) {
    // An object's elements are its member values, in key order.
    for (nlohmann::json& entry : chain) {
      descriptors.push_back(create_entry_descriptor(engine, entry, data_paths));
    }
  } else if (!chain.is_null()) {
    descriptors.push_back(create_entry_descriptor(engine, chain, data_paths));
  }
  return descriptors;
}

std::map<std::string, std::vector<core::MorphDataDescriptor>> create_named_lookup_descriptors(
    Engine const& engine, nlohmann::json& config,
    std::vector<std::filesystem::path> const& data_paths) {
  std::map<std::string, std::vector<core::MorphDataDescriptor>> named;
  if (!config.is_object()) return named;
  auto const found = config.find("property_chain");
  if (found == config.end()) return named;
  nlohmann::json& chains = *found;
  // Each member is looked up again by its key within `chains`, so its value follows the same rules
  // as "morph_chain"; the std::map keeps the chains sorted by name.
  for (auto const& chain : chains.items()) {
    named.emplace(chain.key(),
                  create_lookup_chain_descriptors(engine, chains, chain.key(), data_paths));
  }
  return named;
}

}  // namespace qor
