// The lookup chains of a document: ordered lists of morphological lookups
// whose answer for a word is the first non-empty list of result labels. Each
// document builds its own chains from its language's descriptors.

#ifndef ZENTAK_LANGUAGE_LOOKUP_CHAIN_H_
#define ZENTAK_LANGUAGE_LOOKUP_CHAIN_H_

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "language/lookup_descriptor.h"

namespace qor {

class Blackboard;

namespace afst {
class AFst;
}  // namespace afst

namespace core {

// One lookup of a chain, bound to a document.
class ILookup {
 public:
  // The results for `text`, possibly answered from the document's lookup
  // cache and stored into it.
  virtual std::vector<std::string> lookup(std::string const& text) const = 0;
  // The lookup's own results, never touching the cache.
  virtual std::vector<std::string> lookup_no_cache(std::string const& text) const = 0;
  virtual ~ILookup();
};

using LookupChain = std::vector<std::shared_ptr<ILookup>>;

// The chains of one document and its part-of-speech disambiguator. Not to be
// confused with qor::MorphData, a reading of a token.
struct MorphData {
  // The descriptor of the chain entry `entry`, whose "file" and "guesser"
  // are full paths; its transducers come from the engine's cache (caller
  // holds the engine's mutex). `entry` must outlive the descriptor. Throws
  // qor::Exception for the type "compound", a guesser without "guesser", an
  // unknown "transform" or malformed "properties", the JSON type error for a
  // value that is not a string, and the errors of the transducer cache.
  static MorphDataDescriptor create_descriptor(Engine const& engine,
                                               nlohmann::json const& entry);

  // The lookup that `descriptor` describes, bound to `blackboard`. Throws
  // qor::Exception for a type that has no lookup.
  static std::shared_ptr<ILookup> create(MorphDataDescriptor const& descriptor,
                                         Blackboard* blackboard);

  // Empty when the language has none.
  std::shared_ptr<afst::AFst> postagger;
  // The main chain and the chain for words it does not know.
  LookupChain lookups;
  LookupChain guessers;
};

}  // namespace core

// The chain of the descriptors, in their order, bound to `blackboard`. The
// first lookup that cannot be built ends the chain with its error.
core::LookupChain create_lookup_chain_from_descriptors(
    std::vector<core::MorphDataDescriptor> const& descriptors, Blackboard* blackboard);

// The chain of each name's descriptors, by name.
std::map<std::string, core::LookupChain> create_named_lookup_from_descriptors(
    std::map<std::string, std::vector<core::MorphDataDescriptor>> const& descriptors,
    Blackboard* blackboard);

}  // namespace qor

#endif  // ZENTAK_LANGUAGE_LOOKUP_CHAIN_H_
