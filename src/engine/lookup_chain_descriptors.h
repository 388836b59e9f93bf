// The lookup chains of a language configuration made into descriptors while
// the language loads: "morph_chain" (the main chain), "not_found" (the chain
// for words the main chain does not know) and the named chains of
// "property_chain":
//
//   "morph_chain": [{"file": "tiny.morph", "transform": "tolower"}],
//   "property_chain": {"abbrev": [{"file": "tiny.abbrev.morph"}]}
//
// A chain is normally an array of entries; an object is walked over its
// member values in key order, null gives no entries. Every entry's "file"
// and "guesser" are resolved over the data paths and rewritten, in the
// configuration itself, to the full paths; the transducers come from the
// engine's transducer cache. Every failure is a qor::Exception (or the JSON
// library's type error for a value that is not a string) that aborts the
// load: nothing is skipped.

#ifndef ZENTAK_ENGINE_LOOKUP_CHAIN_DESCRIPTORS_H_
#define ZENTAK_ENGINE_LOOKUP_CHAIN_DESCRIPTORS_H_

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "language/lookup_descriptor.h"

namespace qor {

// The descriptors of the chain `config[key]`, in chain order; none when the
// configuration is not an object or lacks the key. Caller holds the engine's
// mutex (the transducer cache needs it). Throws qor::Exception:
//   "Deprecated Config use new format.<entry>ex: { ... }" for a string entry,
//   "invalid config file format for " for an entry that is not an object,
//   "Cannot find morph file:[<name>]" / "Cannot find guesser morph
//   file:[<name>]" for a file that the data paths do not hold,
// and the errors of MorphData::create_descriptor.
std::vector<core::MorphDataDescriptor> create_lookup_chain_descriptors(
    Engine const& engine, nlohmann::json& config, std::string const& key,
    std::vector<std::filesystem::path> const& data_paths);

// The named chains of the configuration's "property_chain", by name.
std::map<std::string, std::vector<core::MorphDataDescriptor>> create_named_lookup_descriptors(
    Engine const& engine, nlohmann::json& config,
    std::vector<std::filesystem::path> const& data_paths);

}  // namespace qor

#endif  // ZENTAK_ENGINE_LOOKUP_CHAIN_DESCRIPTORS_H_
