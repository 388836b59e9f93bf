// Reading one language configuration file (".language", JSON) into the data
// that the engine caches for it: the expressions, the lookup conditions, the
// compiled tokenizer rules, the lookup chains, the part-of-speech
// disambiguator and the token map. A configuration looks like
//
//   {"abbreviations": "tiny.abbrev", "tokenizer": "tiny.rules",
//    "morph_chain": [{"file": "tiny.morph"}],
//    "tokenizer_mapper": [[100, "+Num", "number"]]}
//
// Resources are looked for next to the configuration first, then in the
// search folders.

#ifndef ZENTAK_ENGINE_LANGUAGE_LOADER_H_
#define ZENTAK_ENGINE_LANGUAGE_LOADER_H_

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace qor {

class Engine;
struct LanguageModuleData;

// Loads the configuration file `path` (recorded as the data's file) of the
// language `name` (used in messages). Caller holds the engine mutex: the
// lookup chains take their transducers from the engine's cache.
//
// Throws qor::Exception
//   "Invalid json input file:<quoted path>\n<file text>",
//   "Invalid type for the field 'detect_headers' for the language [<name>]
//    in <quoted path>\n<file text>" for a "detect_headers" that is not a
//    boolean,
//   "Invalid config file format in the tokenizer_mapper :\n - file:<quoted
//    path>\n - Format : \"tokenizer_mapper\" : [ [int,string,...,string],
//    [int,string,...,string] ]" for a mapper entry that is not an array of
//    a status (0 to 2^31 - 1) and at least one string; the last group reads
//    "[int,string...,string]" when a later element is not a string;
// the std::runtime_error of a file that cannot be read, the JSON library's
// type error for a "hmm" or "tokenizer" (or any resource name) that is not a
// string, and the errors of the expression, condition, tokenizer-rule,
// chain and HMM builders. A postagger that cannot be read is logged and
// left out.
std::shared_ptr<LanguageModuleData> load_language_data(
    Engine const& engine, std::string const& path, std::string const& name,
    std::vector<std::filesystem::path> folders);

}  // namespace qor

#endif  // ZENTAK_ENGINE_LANGUAGE_LOADER_H_
