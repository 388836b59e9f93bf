// The description of one morphological lookup of a language, read from the
// language configuration when the language is loaded and turned into a
// working lookup for each document (see lookup_chain.h).
//
// A chain entry of the configuration is a JSON object:
//
//   {"file": "english.morph", "lookup": "compound_v3", "transform": "tolower",
//    "properties": ["guess", "+x"]}
//
// Everything that can go wrong with an entry (an unknown type, a missing
// file, a malformed value) is found while the language loads, never while a
// document is analysed.

#ifndef ZENTAK_LANGUAGE_LOOKUP_DESCRIPTOR_H_
#define ZENTAK_LANGUAGE_LOOKUP_DESCRIPTOR_H_

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace qor {

class Engine;

namespace afst {
class AFst;
class ILookupConverter;
}  // namespace afst

namespace core {

// The lookup type codes, one per name of lookup_types().
enum LookupType : std::uint64_t {
  kLookupNotSet = 0,  // treated like plain
  kLookupPlain = 1,
  kLookupCompound = 2,  // refused when the language loads
  kLookupCompoundV2 = 3,
  kLookupCompoundV3 = 4,
  kLookupCompoundNumbers = 5,
  kLookupCleaner = 6,
  kLookupGuesser = 7,
  kLookupEndings = 8,
  kLookupTag = 9,
  kLookupIcu = 10,
};

// Copies share the converter and the transducers.
struct MorphDataDescriptor {
  // One of LookupType.
  std::uint64_t type = kLookupNotSet;
  // The full path of the lookup's transducer; empty without "file" and for
  // the icu type.
  std::string file;
  // The full path of the guesser transducer (guesser type only).
  std::string guesser_file;
  // Rewrites words before the lookup ("transform"); null for none.
  std::shared_ptr<afst::ILookupConverter> converter;
  // The transducers of `file` and `guesser_file`, shared with the engine's
  // transducer cache; null when the type needs none.
  std::shared_ptr<afst::AFst> lexicon;
  std::shared_ptr<afst::AFst> guesser;
  // The chain entry inside the language configuration, from which some
  // lookups read further parameters. Valid as long as the language data.
  nlohmann::json const* entry = nullptr;
  // Appended to every result of the lookup ("+nf").
  std::string properties;
};

// The process-wide table of lookup type names and their codes, in name
// order: not_set, plain, compound, compound_v2, compound_v3,
// compound_numbers, cleaner, guesser, endings, tag, icu.
std::map<std::string, std::uint64_t> const& lookup_types();

// The code of the type `name` (case-sensitive); 0 for a name the table
// lacks.
std::uint64_t get_lookup_type(std::string const& name);

// The entry's "lookup", or "not_set" when the entry is not an object or has
// none. Throws the JSON library's type error for a value that is not a
// string.
std::string get_lookup_type_name(nlohmann::json const& entry);

// The converter that the entry's "transform" names: null for "none" (also
// the default), the lower-casing converter for "tolower". Throws
// qor::Exception for any other name, the JSON type error for a non-string.
std::shared_ptr<afst::ILookupConverter> get_convert(nlohmann::json const& entry);

// The entry's "properties", a string or an array of strings, as one text:
// each piece longer than one byte gets a leading "+" unless it has one, and
// the pieces are joined without separators (["guess", "+x"] gives
// "+guess+x"). "" without "properties". Throws qor::Exception for a value
// of another type.
std::string get_additional_properties(nlohmann::json const& entry);

}  // namespace core
}  // namespace qor

#endif  // ZENTAK_LANGUAGE_LOOKUP_DESCRIPTOR_H_
